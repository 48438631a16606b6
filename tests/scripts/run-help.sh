#!/usr/bin/env bash
# scripts/run --help answers at once, before any set-up or build (its build folder stays absent),
# and describes every option that velko --help describes; an option velko would refuse is refused
# as soon, and every one it takes passes.
# Usage: run-help.sh VELKO
set -euo pipefail
velko=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
help=$(VELKO_BUILD_DIR="$work/build" "$root/scripts/run" --help)
[[ ! -e $work/build ]] || { echo "run-help: scripts/run --help empezó a compilar" >&2; exit 1; }
options=$("$velko" --help | grep -oE '^  --[a-z-]+')
[[ -n $options ]] || { echo "run-help: velko --help no lista opciones" >&2; exit 1; }
for option in $options; do
  grep -qE -- "^  $option( |$)" <<<"$help" || { echo "run-help: scripts/run --help no describe $option" >&2; exit 1; }
done

# An option velko does not take is refused at once, as velko refuses it: nothing is built, no server
# started, no device folder made. Every option velko takes passes, with its value.
refused() {
  local status=0
  VELKO_BUILD_DIR="$work/build" HOME="$work/user" XDG_DATA_HOME= VELKO_HOME= "$root/scripts/run" "$@" \
    >"$work/out" 2>"$work/err" </dev/null || status=$?
  [[ $status -eq 2 ]] || { echo "run-help: scripts/run $* salió con $status" >&2; cat "$work/err" >&2; exit 1; }
  [[ ! -e $work/build && ! -e $work/user ]] ||
    { echo "run-help: scripts/run $* compiló o hizo la carpeta del dispositivo antes de rechazar" >&2; exit 1; }
}
refused --bogus
grep -qxF 'run: opción desconocida «--bogus»' "$work/err" || { echo "run-help: no se nombró la opción rechazada" >&2; exit 1; }
"$velko" --help | grep -oE '^  --[a-z-]+( [A-Z]+)?' | grep -v -- '--help' | while read -r option value; do
  refused "$option" ${value:+valor} --bogus
  grep -qxF 'run: opción desconocida «--bogus»' "$work/err" || { echo "run-help: scripts/run no acepta $option" >&2; exit 1; }
done
refused --offline --home
grep -qxF 'run: --home necesita un valor' "$work/err" || { echo "run-help: no se dijo que --home necesita un valor" >&2; exit 1; }
