#!/usr/bin/env bash
# scripts/run --help answers at once, before any set-up or build (its build folder stays absent),
# and describes every option that velko --help describes.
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
