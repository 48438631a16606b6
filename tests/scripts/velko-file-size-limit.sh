#!/usr/bin/env bash
# velko under a file-size limit (ulimit -f) whose standard error is a file already past it, on a
# device folder open to others: the start-up warning it cannot write is lost alone, and the
# application starts and runs as always, instead of being ended by SIGXFSZ before a word.
# Usage: velko-file-size-limit.sh VELKO
set -euo pipefail
velko=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/scripts/helpers.sh"
export_sanitizer_options
export VELKO_RESOURCES=$root/resources HOME=$work
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR VELKO_HOME
mkdir -m 755 "$work/device"
head -c 4096 /dev/zero >"$work/stderr.log"
printf 'expect Pantalla LoginViewController\nquit\n' >"$work/script.velko"

step "velko bajo un límite de tamaño de fichero ya superado"
status=0
output=$(ulimit -f 1 && "$velko" --home "$work/device" --script "$work/script.velko" </dev/null 2>>"$work/stderr.log") || status=$?
if [[ $status -ne 0 ]]; then
  echo "velko-file-size-limit: velko salió con $status" >&2
  exit 1
fi
grep -qF 'Pantalla LoginViewController' <<<"$output" || { echo "velko-file-size-limit: velko no mostró la pantalla:" >&2; echo "$output" >&2; exit 1; }
