#!/usr/bin/env bash
# scripts/run, run as a user runs it (on the programs of VELKO's build folder, built already), with
# server options the local server refuses: the run ends with the cause on its last line, after what
# helps put it right (the options there are, the keys or the answers --fail takes), and never under
# the server's whole usage; an option given without its value is named as such, whatever follows
# it, and --data must name a folder that exists. Nothing is started.
# Usage: run-server-options.sh VELKO
set -euo pipefail
velko=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/scripts/helpers.sh"
export_sanitizer_options
mkdir -m 700 "$work/user"
# Nothing of the run reaches the user's own home, desktop keychain or port 8765.
export HOME=$work/user VELKO_BUILD_DIR=$(cd "$(dirname "$velko")/../.." && pwd) VELKO_RUN_BUILT=1 VELKO_PORT=0
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR VELKO_HOME
touch "$work/a-file"
# A script for the runs: velko reads a regular file only, and only the last run starts it.
echo quit >"$work/quit.velko"

fail() {
  echo "run-server-options: $1" >&2
  [[ ! -f $work/out ]] || cat "$work/out" >&2
  exit 1
}

# OPTIONS|CAUSE|HELP: scripts/run with VELKO_SERVER_OPTIONS=OPTIONS ends with status 1 and the
# CAUSE last; HELP, when given, stands in a line above it.
while IFS='|' read -r options cause help; do
  step "el servidor rechaza «$options» y scripts/run dice por qué"
  status=0
  VELKO_SERVER_OPTIONS=$options "$root/scripts/run" --home "$work/device" --script "$work/quit.velko" </dev/null >"$work/out" 2>&1 || status=$?
  [[ $status -eq 1 ]] || fail "«$options»: scripts/run salió con $status"
  [[ $(tail -n 1 "$work/out") == "run: el servidor local no arrancó: $cause (VELKO_SERVER_OPTIONS=--help scripts/run describe sus opciones)" ]] ||
    fail "«$options»: la última línea no dijo «$cause»"
  [[ -z $help ]] || grep -qF -- "$help" "$work/out" || fail "«$options»: no se dijo «$help»"
  # The usage is some fifty lines; what is said here fits on a screen with room to spare.
  ! grep -q '^uso:' "$work/out" && (($(wc -l <"$work/out") <= 10)) || fail "«$options»: se mostró el uso del servidor"
  ! grep -qF 'Servidor local en' "$work/out" || fail "«$options»: se arrancó el servidor"
done <<CASES
--bogus|opción desconocida: --bogus|--fail CLAVE=RESPUESTA[xVECES]
--fail|--fail lleva un valor, CLAVE=RESPUESTA[xVECES], y se dio sin él|
--fail --outdated|--fail lleva un valor, CLAVE=RESPUESTA[xVECES], y se dio sin él|
--record|--record lleva un valor, FICHERO, y se dio sin él|
--fail saveOrder=500|--fail: ninguna ruta de la configuración se llama saveOrder|saveOrderURL,
--fail saveOrderURL=5000|--fail lleva CLAVE=RESPUESTA[xVECES], no saveOrderURL=5000|un estado HTTP (de 100 a 599), badjson
--data $work/nada|--data lleva una carpeta que exista, no $work/nada (no existe)|
--data $work/a-file|--data lleva una carpeta que exista, no $work/a-file (no es una carpeta)|
CASES

# A folder that exists is taken.
step "--data de una carpeta que existe se acepta"
VELKO_SERVER_OPTIONS="--data $root/tools/devserver/data" "$root/scripts/run" --home "$work/device" --script "$work/quit.velko" \
  </dev/null >"$work/out" 2>&1 || fail "scripts/run no arrancó con --data de la carpeta de datos"
grep -qF 'Servidor local en' "$work/out" || fail "el servidor no arrancó con --data de la carpeta de datos"
