#!/usr/bin/env bash
# The device's Documents folder replaced while velko runs, as a backup or file-sync tool may do it
# (`mv Documents Documents.old && cp -a Documents.old Documents`). A drink menu is then kept as «A»,
# changed and placed. At the next start «A», sent unchanged from «Pedidos», was a copy of the order
# placed: it asks «Pedido ya realizado», and the server holds one placement.
# Usage: velko-documents-replaced.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"
mkdir -m 700 "$work/home"

fail() { fail_showing_output "$1"; }

step "arranca el servidor local"
start_devserver "$devserver" --port 0 --record "$work/record" ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }

run_velko() {
  "$root/scripts/with-secret-service" --keychain "$work/home/Keychain" \
    "$velko" --home "$work/home" --config "$work/NetworkConfiguration.plist" "$@"
}

mkfifo "$work/in"
run_velko <"$work/in" >"$work/out" 2>"$work/err" &
session_pid=$!
exec 3>"$work/in"
type_lines() { printf '%s\n' "$@" >&3; }
# The commands of a pipe run one after another: the error of a tap on a view no screen has comes
# once every command typed before it has run.
marks=0
mark() {
  marks=$((marks + 1))
  type_lines "tap marca$marks"
  wait_for 300 grep -qF "«marca$marks»" "$work/err" || fail "no se llegó a la marca $marks"
}

# Once the application has started, the tree it follows is moved away and copied back.
step "velko arranca y su carpeta Documents se sustituye por una copia"
mark
mv "$work/home/Documents" "$work/home/Documents.old"
cp -a "$work/home/Documents.old" "$work/home/Documents"

step "se guarda una carta como «A», se cambia y se realiza el pedido"
type_lines 'type emailTextField demo@velko.test' 'type passwordTextField velko-demo' 'tap loginButton' 'wait 20' \
  'tap hideNotifications' 'tap openSection5' 'wait 5' \
  'type poldTextField 100400' 'tap searchPOLDCodeButton' 'wait 10' \
  'tap selectChalkboardFormat31' 'tap productsButton' 'tap selectFormat1@0.0' 'tap selectFormat1@3.0' \
  'tap pricesButton' 'alert Aceptar' \
  'clear retailPrimaryPriceTextField@0.0' 'type retailPrimaryPriceTextField@0.0 2,3\n' \
  'clear retailPrimaryPriceTextField@0.1' 'type retailPrimaryPriceTextField@0.1 2,45\n' \
  'tap styleDefaultButton' 'type numberBrochuresTextField 2\n' \
  'tap sendButton' 'tap saveOrderButton' 'alert-type A' 'alert Guardar' 'wait 10' \
  'expect mensaje «El pedido se encuentra guardado en local y sincronizado»' 'alert Aceptar' \
  'tap styleDefaultButton' 'clear numberBrochuresTextField' 'type numberBrochuresTextField 3\n' \
  'tap sendButton' 'tap makeOrderButton' 'wait 10' 'expect Alerta «Éxito»' 'alert Aceptar'
mark
[[ $(grep -c 'error: ' "$work/err") -eq $marks ]] || fail "una orden falló antes de cerrar la aplicación"
step "velko termina con quit"
type_lines 'quit'
exec 3>&-
wait_for 120 process_gone "$session_pid" || fail "velko no terminó con quit"
status=0
wait "$session_pid" || status=$?
session_pid=
[[ $status -eq 0 ]] || fail "velko salió con $status"

step "al arrancar de nuevo, «A» enviada sin cambios desde «Pedidos» pregunta"
# The next start: «A», as it was kept, sent from «Pedidos» without a change.
cat >"$work/next.velko" <<'EOF'
type emailTextField demo@velko.test
type passwordTextField velko-demo
tap loginButton
wait 20
tap hideNotifications
tap allOrdersButton
wait 10
tap editButton@0.0
expect mensaje «¿Deseas editar el pedido "A"?
alert Sí
wait 10
expect Pantalla BrochureMenuViewController
tap sendButton
tap makeOrderButton
expect Alerta «Pedido ya realizado»
alert Cancelar
quit
EOF
run_velko --script "$work/next.velko" >"$work/out" 2>"$work/err" || fail "el envío de «A» sin cambios no preguntó"

step "lo que recibió el servidor"
stop_process "$server_pid"
server_pid=
printf '%s\n' '1 {"endpoint":"saveOrderURL","status":200,"json":{"save":3,"name_archive_tablet":"A"}}' \
  '1 {"endpoint":"saveOrderURL","status":200,"json":{"save":1,"order_lines":[{"quantity":3}]}}' \
  '1 {"endpoint":"saveOrderURL","json":{"save":1}}' >"$work/expectations"
"$devserver" --check "$work/record" "$work/expectations" || fail "el servidor no recibió lo esperado"
