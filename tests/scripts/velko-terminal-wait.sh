#!/usr/bin/env bash
# velko at a terminal during `wait`: the console sleeps while the request is on its way, and the
# keys typed then wake it, so they show at once, long before anything else would (the server holds
# the login until it stops, and the wait lasts ten minutes; the keys have 20 s, and nothing else
# wakes the loop within the first minute). The login's tap says once, under it, that the
# application waits for the server.
# Usage: velko-terminal-wait.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"

fail() {
  echo "velko-terminal-wait: $1" >&2
  echo "--- lo que muestra el terminal:" >&2
  terminal_screen >&2 || true
  exit 1
}

step "velko arranca en el terminal; el servidor retiene el inicio de sesión"
start_devserver "$devserver" --port 0 --fail loginURL=delay:600000x1 ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }
mkdir -m 700 "$work/home"
open_terminal_window "$velko --home $work/home --config $work/NetworkConfiguration.plist; sleep 600"
wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó en el terminal"
step "lo tecleado durante wait se ve al momento"
terminal_keys $'type emailTextField demo@velko.test\rtype passwordTextField equivocada\rtap loginButton\rwait 600\r'
wait_for 60 screen_row 'velko> wait 600' || fail "no se vio empezar la espera"
[[ $(screen_since 'velko> tap loginButton' | sed -n 2p) == 'Esperando al servidor…' ]] ||
  fail "no se dijo bajo el toque que la aplicación espera al servidor"
[[ $(terminal_screen | grep -c 'Esperando al servidor') -eq 1 ]] || fail "se dijo más de una vez que la aplicación espera al servidor"
terminal_keys 'sho'
wait_for 20 screen_row 'sho' || fail "lo tecleado durante la espera no se mostró a su tiempo"
# The server stops: the held login fails, and velko ends without waiting for it.
stop_process "$server_pid"
exit 0
