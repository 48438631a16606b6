#!/usr/bin/env bash
# scripts/run, run as a user runs it (on the programs of VELKO's build folder, built already):
# VELKO_SERVER_OPTIONS reaches the local server word by word, never through a shell, and the
# server's records live beside the device folder, so that the next run meets the same server
# until the file is removed; a second run on a device folder in use says what to do.
# Usage: run-server.sh VELKO
set -euo pipefail
velko=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
source "$root/tests/scripts/steps.sh"
source "$root/scripts/helpers.sh"
trap 'stop_process "$server_pid"; rm -rf "$work"' EXIT
export_sanitizer_options
mkdir -m 700 "$work/user"
# Nothing of the run reaches the user's own home, desktop keychain or port 8765.
export HOME=$work/user VELKO_BUILD_DIR=$(cd "$(dirname "$velko")/../.." && pwd) VELKO_RUN_BUILT=1 VELKO_PORT=0
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR VELKO_HOME VELKO_SERVER_OPTIONS
home=$work/device
state=$home.servidor.json

fail() {
  echo "run-server: $1" >&2
  [[ ! -f $work/out ]] || cat "$work/out" >&2
  exit 1
}

# Runs scripts/run on the device folder with the script whose lines follow on standard input;
# what it prints goes to $work/out.
run() {
  cat >"$work/script.velko"
  "$root/scripts/run" --home "$home" --script "$work/script.velko" </dev/null >"$work/out" 2>&1
}

login='type emailTextField demo@velko.test
type passwordTextField velko-demo
tap loginButton
wait 20'
orders="$login
tap hideNotifications
tap allOrdersButton
wait 10"

# A server told to fail the login answers as told.
step "un servidor con --fail loginURL=503 rechaza el inicio de sesión"
VELKO_SERVER_OPTIONS="--fail loginURL=503" run <<<"$login
expect Error simulado del servidor de desarrollo." || fail "el servidor no recibió --fail de VELKO_SERVER_OPTIONS"

# The options are words and nothing else: no command runs, no file name is expanded, and the
# server's refusal is shown.
step "las opciones del servidor son palabras: nada se ejecuta ni se expande"
touch "$work/a-file"
if (cd "$work" && VELKO_SERVER_OPTIONS="--fail * \$(touch $work/ran) \`touch $work/ran\`;touch $work/ran" run <<<"quit"); then
  fail "scripts/run arrancó con opciones del servidor que no valen"
fi
[[ ! -e $work/ran ]] || fail "VELKO_SERVER_OPTIONS ejecutó una orden"
ends_with_cause() {
  [[ $(tail -n1 "$work/out") == "run: el servidor local no arrancó: $1 (VELKO_SERVER_OPTIONS=--help scripts/run describe sus opciones)" ]]
}
ends_with_cause '--fail lleva CLAVE=RESPUESTA[xVECES], no *' || fail "la última línea no dijo por qué rechazó el servidor sus opciones"
! grep -qF 'ocupado' "$work/out" || fail "una opción rechazada se tomó por un puerto ocupado"
# A key that is none: the keys, then the cause last, and not the server's whole usage.
step "una clave de --fail que no existe"
if VELKO_SERVER_OPTIONS="--fail saveOrder=500" run <<<"quit"; then
  fail "scripts/run arrancó con una clave de --fail que no existe"
fi
ends_with_cause '--fail: ninguna ruta de la configuración se llama saveOrder' || fail "la última línea no dijo qué clave no existe"
grep -qw 'saveOrderURL' "$work/out" || fail "no se listaron las claves de --fail"
! grep -q '^uso: devserver' "$work/out" || fail "el uso del servidor tapó el rechazo"

# The server's help asked through its options is shown, and nothing is started.
step "la ayuda del servidor por VELKO_SERVER_OPTIONS"
VELKO_SERVER_OPTIONS="--help" run <<<"quit" || fail "scripts/run falló con la ayuda del servidor"
grep -q '^uso: devserver' "$work/out" || fail "no se mostró la ayuda del servidor"
! grep -qF 'Servidor local en' "$work/out" || fail "scripts/run arrancó con la ayuda del servidor"

# A cloud draft deleted on the server stays deleted at the next run; forgetting the records
# brings the server's first data back.
step "se borra un borrador de la nube"
run <<<"$orders
expect Label fileNameLabel «Borrador Luna»
tap deleteButton@0.1
alert Borrar
wait 10
expect mensaje «El borrador se ha eliminado en cloud.»
alert Aceptar" || fail "no se pudo borrar el borrador de la nube"
grep -qF "Registros del servidor en $state" "$work/out" || fail "no se dijo dónde guarda el servidor sus registros"
[[ $(stat -c %a "$state") == 600 ]] || fail "los registros del servidor no son solo de su dueño"
step "la ejecución siguiente sigue sin el borrador borrado"
run <<<"$orders
expect Label fileNameLabel «Camisetas feria»
expect-not Label fileNameLabel «Borrador Luna»" || fail "el servidor olvidó el borrador borrado al arrancar de nuevo"
rm "$state"
step "sin sus registros, el servidor vuelve a sus datos de ejemplo"
run <<<"$orders
expect Label fileNameLabel «Borrador Luna»" || fail "sin sus registros el servidor no empezó con sus datos de ejemplo"

# Another run holds the device folder: its server keeps the records, and the port asked for. The
# second run says to close it or to use another folder, and neither the port it does not need
# nor the server's own options.
step "otra ejecución tiene la carpeta del dispositivo"
start_devserver "$VELKO_BUILD_DIR/tools/devserver" --port 0 --state "$state" || fail "no arrancó el servidor de la otra ejecución"
if VELKO_PORT=$(head -n1 "$work/port") run <<<"quit"; then
  fail "scripts/run arrancó en una carpeta del dispositivo en uso"
fi
stop_process "$server_pid"
server_pid=
grep -qF "run: la carpeta del dispositivo $home ya está en uso" "$work/out" || fail "no se dijo que la carpeta está en uso"
grep -qF "scripts/run --home" "$work/out" || fail "no se dijo que se puede usar otra carpeta"
! grep -qF -- "--state" "$work/out" || fail "se propuso --state, que scripts/run no toma"
! grep -qF "ocupado" "$work/out" || fail "se habló del puerto, que no es el problema"
