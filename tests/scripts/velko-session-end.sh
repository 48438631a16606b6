#!/usr/bin/env bash
# velko fed through a pipe ends as a phone is closed: the end of the input and quit first send the
# application to the background, so that the bar typed in the drink-menu editor is kept and comes
# back at the next start; then velko waits, saying so, for a «Guardar como» still on its way, so
# that the server keeps one cloud draft and the next start sends it no second time.
# Usage: velko-session-end.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"
mkdir -m 700 "$work/home"

fail() { fail_showing_output "$1"; }

# The first drink-menu order waits 15 s for its answer: longer than a command waits for it.
start_devserver "$devserver" --port 0 --record "$work/record" --fail saveOrderURL=delay:15000x1 ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }

# Runs one velko session on the same device with the lines given, ended by the end of its input;
# waits until velko has ended, and fails unless it ended with status 0.
session() {
  "$root/scripts/with-secret-service" --keychain "$work/home/Keychain" \
    "$velko" --home "$work/home" --config "$work/NetworkConfiguration.plist" >"$work/out" 2>"$work/err" \
    < <(printf '%s\n' 'type emailTextField demo@velko.test' 'type passwordTextField velko-demo' 'tap loginButton' 'wait 20' \
      'tap hideNotifications' 'tap openSection1' 'wait 5' "$@") &
  session_pid=$!
  local status=0
  wait "$session_pid" || status=$?
  session_pid=
  [[ $status -eq 0 ]] || fail "velko salió con $status"
}
shown() { grep -qF -- "$1" "$work/out"; }

# The bar typed, then the end of the input: it is there at the next start.
step "el fin de la entrada guarda el bar escrito"
session 'type establishmentNameTextField Bar del Final'
session 'show establishmentNameTextField'
shown 'establishmentNameTextField «Bar del Final»' || fail "el bar escrito antes del fin de la entrada no volvió"

# The same with quit.
step "quit guarda el bar escrito"
session 'clear establishmentNameTextField' 'type establishmentNameTextField Bar del Cierre' 'quit'
session 'show establishmentNameTextField'
shown 'establishmentNameTextField «Bar del Cierre»' || fail "el bar escrito antes de quit no volvió"

# quit while «Guardar como» is on its way: velko says it waits, and the answer is heard.
step "quit con un «Guardar como» en camino"
session 'tap sendButton' 'tap saveOrderButton' 'alert-type Cierre' 'alert Guardar' 'quit'
shown 'Esperando a que termine' || fail "velko no dijo que esperaba la petición en camino"
# The next start finds the draft synchronised, and sends it no second time.
step "el arranque siguiente no envía el borrador otra vez"
session 'wait 20'

stop_process "$server_pid"
server_pid=
printf '%s\n' '1 {"endpoint":"saveOrderURL","json":{"name_archive_tablet":"Cierre"}}' >"$work/expectations"
"$devserver" --check "$work/record" "$work/expectations" || fail "el servidor no recibió el borrador una sola vez"
