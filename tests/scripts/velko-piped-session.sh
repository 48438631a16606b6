#!/usr/bin/env bash
# velko fed through a pipe by a program that stops typing for a while: the application goes on
# while the console waits for its next line. A «Guardar como» the server refuses (the screen's own
# upload, then the background task's run a second later) reaches the server by the task's schedule
# while no command comes; a reply that comes after its command's time opens its alert, which the
# console shows by itself, and so is the alert of a refusal that comes within its command. A
# notification the desktop does not take (a notify-send without a notification service) is printed.
# An error stands in the transcript under its command. The end of the input ends the application
# cleanly.
# Usage: velko-piped-session.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"
# The background task's first retry after a run that got nothing through: 2 s, not a minute.
export VELKO_TEST_SYNC_RETRY_SECONDS=2
mkdir -m 700 "$work/home"

fail() { fail_showing_output "$1"; }

step "velko por una tubería, sin servicio de notificaciones"
start_devserver "$devserver" --port 0 --record "$work/record" \
  --fail saveOrderURL=delay:12000x1 --fail saveOrderURL=500x2 ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }

# A desktop without a notification service: notify-send is there, and refuses.
mkdir "$work/bin"
printf '#!/bin/sh\necho "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown" >&2\nexit 1\n' >"$work/bin/notify-send"
chmod +x "$work/bin/notify-send"
export PATH=$work/bin:$PATH

mkfifo "$work/in"
"$root/scripts/with-secret-service" --keychain "$work/home/Keychain" \
  "$velko" --home "$work/home" --config "$work/NetworkConfiguration.plist" <"$work/in" >"$work/out" 2>"$work/err" &
session_pid=$!
exec 3>"$work/in"
type_lines() { printf '%s\n' "$@" >&3; }

# A command that cannot be carried out: its error stands in the transcript under it, and on
# standard error.
step "una orden que no se puede cumplir"
type_lines 'tap noExiste'
error_told() { grep -qF 'error: ' "$work/err"; }
wait_for 120 error_told || fail "no se dijo el error de tap noExiste"
[[ $(grep -A1 -xF '> tap noExiste' "$work/out" | tail -n1) == "$(grep -m1 'error: ' "$work/err")" ]] ||
  fail "el error no está en la transcripción bajo su orden"

# A «Guardar como» whose reply takes 12 s: its command gives up waiting after 10, and the alert the
# reply opens is shown without any command.
step "un «Guardar como» cuya respuesta llega tras su orden"
type_lines 'type emailTextField demo@velko.test' 'type passwordTextField velko-demo' 'tap loginButton' 'wait 20' \
  'tap hideNotifications' 'tap openSection1' 'wait 5' \
  'type establishmentNameTextField Bar de la Espera' 'tap sendButton' 'tap saveOrderButton' 'alert-type Tarde' 'alert Guardar'
alert_shown() { grep -qF 'Alerta «Pedido guardado»' "$work/out"; }
wait_for 180 alert_shown || fail "la alerta que abrió la respuesta no se mostró sin una orden"

# Another one the server refuses. No command from here on until the draft has arrived: a second
# later the background task tries it and is refused again, and its retry 2 s after that gets it
# through.
step "la tarea de fondo sube el borrador rechazado sin ninguna orden"
type_lines 'alert Aceptar' 'tap saveOrderButton' 'alert-type Espera' 'alert Guardar' \
  'expect Alerta «El pedido no se puede sincronizar»' 'alert Aceptar'
arrived() {
  grep -F '"endpoint":"saveOrderURL"' "$work/record" 2>/dev/null | grep -F '"status":200' | grep_all -F '"name_archive_tablet":"Espera"'
}
wait_for 180 arrived || fail "el borrador no llegó al servidor mientras la consola esperaba una orden"
# The refusal's alert opened within «alert Guardar», and stands under it without being asked for.
grep -A1 -xF '> alert Guardar' "$work/out" | grep_all -xF 'Alerta «El pedido no se puede sincronizar»' ||
  fail "la alerta del rechazo no se mostró bajo su orden"
# The notifications the desktop refused are told on the console.
grep -qF 'Notificación: Borrador Encolado' "$work/err" || fail "no se dijo la notificación que el escritorio no tomó"

# The end of the input ends the application, and velko with it.
step "el fin de la entrada termina velko"
exec 3>&-
stopped() { ! kill -0 "$session_pid" 2>/dev/null; }
wait_for 60 stopped || fail "velko no terminó al acabarse la entrada"
status=0
wait "$session_pid" || status=$?
session_pid=
[[ $status -eq 0 ]] || fail "velko salió con $status al acabarse la entrada"

stop_process "$server_pid"
server_pid=
printf '%s\n' '2 {"endpoint":"saveOrderURL","status":500,"json":{"name_archive_tablet":"Espera"}}' \
  '1 {"endpoint":"saveOrderURL","status":200,"json":{"name_archive_tablet":"Espera","menu":{"customer":{"name":"Bar de la Espera"}}}}' \
  '1 {"endpoint":"saveOrderURL","status":200,"json":{"name_archive_tablet":"Tarde"}}' >"$work/expectations"
"$devserver" --check "$work/record" "$work/expectations" || fail "el servidor no recibió lo esperado"
