#!/usr/bin/env bash
# velko at a terminal during `wait`: the console sleeps while the request is on its way, and the
# keys typed then wake it, so they show at once, before the reply (the server holds the login 12 s
# and records it only as it answers).
# Usage: velko-terminal-wait.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"

fail() {
  echo "velko-terminal-wait: $1" >&2
  echo "--- lo que muestra el terminal:" >&2
  terminal_screen >&2 || true
  exit 1
}

start_devserver "$devserver" --port 0 --fail loginURL=delay:12000x1 --record "$work/record" ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }
touch "$work/record"
mkdir -m 700 "$work/home"
open_terminal_window "$velko --home $work/home --config $work/NetworkConfiguration.plist; sleep 600"
wait_for 120 screen_has "velko: escribe una orden" || fail "velko no arrancó en el terminal"
terminal_keys $'type emailTextField demo@velko.test\rtype passwordTextField equivocada\rtap loginButton\rwait 30\r'
wait_for 60 screen_row 'velko> wait 30' || fail "no se vio empezar la espera"
terminal_keys 'sho'
wait_for 60 screen_row 'sho' || fail "lo tecleado durante la espera no se mostró a su tiempo"
grep -q loginURL "$work/record" && fail "lo tecleado durante la espera se mostró solo con la respuesta"
wait_for 60 screen_has 'Alerta «Incidencia»' || fail "la respuesta no llegó"
exit 0
