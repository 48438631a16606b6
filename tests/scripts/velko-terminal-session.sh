#!/usr/bin/env bash
# velko at a terminal (a pseudo-terminal of script(1)), as a person types: a prompt stands before
# the line when the console is ready for it; keys typed while a command runs show at once; what the
# application prints while a command line is half typed goes above it, and the typed text stands
# again below; Up brings back the line entered before; Ctrl-C and Ctrl-D on an empty line, and
# kill, end velko and leave the terminal as it was (reading lines, echoing them); at a dumb terminal the terminal
# edits the line and velko writes no escape sequence; scripts/run puts it back when velko could
# not, and passes each Ctrl-C on to velko, whose first waits for what is on its way.
# Usage: velko-terminal-session.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"

fail() {
  echo "velko-terminal-session: $1" >&2
  echo "--- lo que mostró el terminal:" >&2
  cat -v "$work/screen" >&2 || true
  exit 1
}

shown() { grep -qaF -- "$1" "$work/screen"; }
shown_twice() { [[ $(grep -caF -- "$1" "$work/screen") -ge 2 ]]; }

# Runs the command (velko on a new device folder, unless given another) in a terminal of its own,
# with what is written to fd 3 as the keys typed; after it the terminal's settings are printed
# (stty -a).
open_terminal() {
  rm -rf "$work/home" "$work/screen" "$work/keys"
  mkdir -m 700 "$work/home"
  mkfifo "$work/keys"
  export VELKO_ARGUMENTS=${1:-"$velko --home $work/home --config $work/NetworkConfiguration.plist"}
  # Started in the background, the terminal would inherit Ctrl-C ignored: velko gets it as a
  # person's would.
  script -qfe -c 'env --default-signal=INT,QUIT bash -c '\''trap : INT; $VELKO_ARGUMENTS; echo "velko terminó con $?"; stty -a'\''' \
    /dev/null <"$work/keys" >"$work/screen" 2>&1 &
  session_pid=$!
  exec 3>"$work/keys"
  wait_for "$start_bound" shown "velko: escribe una orden" || fail "velko no arrancó en el terminal"
}

close_terminal() {
  exec 3>&-
  wait_for 60 shown "speed" || fail "no se vio cómo quedó el terminal"
  stop_process "$session_pid"
  session_pid=
  # Back to a terminal that reads lines, echoes them and takes Return as a line's end.
  grep -qaE '(^|[^-])icanon' "$work/screen" && grep -qaE '(^|[^-])echo([ \r]|$)' "$work/screen" &&
    grep -qaE '(^|[^-])icrnl' "$work/screen" || fail "el terminal no volvió a como estaba"
}
# Whether velko left the terminal marking what is pasted.
marks_pastes() { [[ $(grep -aoE $'\e\\[\\?2004[hl]' "$work/screen" | tail -n1) == $'\e[?2004h' ]]; }

# The login's reply comes 12 s after it is asked, past the 10 s its command waits: by then the
# console waits for the next line, half typed.
step "lo tecleado mientras corre una orden, y la alerta que llega"
start_devserver "$devserver" --port 0 --fail loginURL=delay:12000x1 ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }

open_terminal
wait_for 60 shown "velko> " || fail "no se vio el indicador de que la consola espera una orden"
# The login returns at once at a terminal; wait holds the console until the reply has come, and
# what is typed meanwhile shows before it ends.
printf 'type emailTextField demo@velko.test\rtype passwordTextField equivocada\rtap loginButton\rwait 30\rsho' >&3
wait_for 60 shown $'wait 30\r\nsho' || fail "lo tecleado mientras corría la orden no se mostró"
shown "Alerta «" && fail "la orden terminó antes de lo esperado: la prueba no vio teclear durante ella"
wait_for 120 shown "Alerta «" || fail "la alerta que abrió la respuesta no se mostró"
wait_for 10 shown $'sho\r\e[JAlerta «' || fail "lo escrito no se apartó para mostrar la alerta"
# The typed text stands again below the alert's last line.
wait_for 10 shown $'[cancelar]\r\nsho' || fail "lo escrito no volvió debajo de la alerta"
printf 'w\r' >&3
wait_for 60 shown_twice "Pantalla LoginViewController" || fail "la orden terminada tras la alerta no se cumplió"
# Up brings back «show», which runs again.
printf '\033[A\r' >&3
shown_thrice() { [[ $(grep -caF -- "Pantalla LoginViewController" "$work/screen") -ge 3 ]]; }
wait_for 60 shown_thrice || fail "la flecha arriba no trajo la orden anterior"
printf '\003' >&3
wait_for 60 shown "velko terminó con 130" || fail "Ctrl-C no terminó velko"
close_terminal

step "Ctrl-D en una línea vacía"
open_terminal
printf 'sh\177\177\004' >&3
wait_for 60 shown "velko terminó con 0" || fail "Ctrl-D en una línea vacía no terminó velko"
close_terminal

# kill ends the application at once, and the terminal is as it was all the same.
step "la orden kill"
open_terminal
printf 'kill\r' >&3
wait_for 60 shown "velko terminó con 0" || fail "kill no terminó velko"
! marks_pastes || fail "tras kill el terminal siguió marcando lo pegado"
close_terminal

# A terminal that cannot move its cursor (TERM=dumb, an editor's shell buffer; or no TERM): the
# terminal edits the line itself, and velko writes no escape sequence.
step "terminales que no mueven el cursor"
for kind in 'TERM=dumb' '-u TERM'; do
  open_terminal "env $kind $velko --home $work/home --config $work/NetworkConfiguration.plist"
  # The erase comes apart from what it erases, as a person types it.
  printf 'shox' >&3
  wait_for 30 shown 'shox' || fail "no se vio lo tecleado ($kind)"
  printf '\177w versionLabel\r' >&3
  wait_for 60 shown $'versionLabel\r\nLabel versionLabel «v 1.0.0.1»' || fail "la línea editada por el terminal ($kind) no se cumplió"
  ! grep -qaF $'\e' "$work/screen" || fail "velko escribió secuencias de escape a un terminal que no las entiende ($kind)"
  printf '\004' >&3
  wait_for 60 shown "velko terminó con 0" || fail "Ctrl-D no terminó velko ($kind)"
  close_terminal
done

# scripts/run gives the terminal back even when velko cannot (killed, or a crash).
step "scripts/run devuelve el terminal tras matar velko"
VELKO_RUN_BUILT=1 VELKO_BUILD_DIR=$(cd "$(dirname "$velko")/../.." && pwd) VELKO_PORT=0 \
  open_terminal "$root/scripts/run --home $work/home"
velko_pid=$(pgrep -f -- "^$velko .*--home $work/home") || fail "no se encontró velko bajo scripts/run"
kill -KILL "$velko_pid"
wait_for 60 shown "velko terminó con 137" || fail "scripts/run no terminó con velko"
close_terminal

# Under scripts/run, Ctrl-C ends velko as it ends by itself: it waits for what is on its way (the
# local server, which the same Ctrl-C reaches, answers it still); a second Ctrl-C ends it at once.
run_with_held_login() {
  VELKO_RUN_BUILT=1 VELKO_BUILD_DIR=$(cd "$(dirname "$velko")/../.." && pwd) VELKO_PORT=0 \
    VELKO_SERVER_OPTIONS="--fail loginURL=delay:$1x1" open_terminal "$root/scripts/run --home $work/home"
  printf 'type emailTextField demo@velko.test\rtype passwordTextField velko-demo\rtap loginButton\r' >&3
  # The prompt after the tap: the login has left, and the console is ready again.
  prompts_after_tap() { [[ $(grep -aoF "velko> " "$work/screen" | wc -l) -ge 4 ]]; }
  wait_for 60 prompts_after_tap || fail "no se pidió el inicio de sesión"
  printf '\003' >&3
  wait_for 60 shown "Esperando a que termine lo que va camino del servidor" ||
    fail "Ctrl-C bajo scripts/run no esperó a lo que iba camino del servidor"
}
step "Ctrl-C bajo scripts/run espera lo que va camino del servidor"
run_with_held_login 8000
wait_for 60 shown "velko terminó con 130" || fail "velko no terminó tras la respuesta"
shown "Error de conexión" && fail "Ctrl-C detuvo el servidor local antes que velko"
close_terminal
step "un segundo Ctrl-C bajo scripts/run"
run_with_held_login 120000
printf '\003' >&3
wait_for 20 shown "velko terminó con 130" || fail "un segundo Ctrl-C no terminó velko en el acto"
close_terminal
