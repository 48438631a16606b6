#!/usr/bin/env bash
# velko at a terminal window as a job of the shell, at the edges of its end: quit and Ctrl-C leave
# no blank row, and Ctrl-C with a line half typed says once that it is not run; stopped by Ctrl-Z
# and then killed (kill %1), velko ends as in the foreground without taking the terminal back, and
# frees its device folder; with its output through a pipe (velko | tee), what is typed while it
# ends is said to be left unrun, the line not yet ended too, and the shell runs none of it.
# Usage: velko-terminal-jobs.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"

fail() {
  echo "velko-terminal-jobs: $1" >&2
  echo "--- lo que muestra el terminal:" >&2
  terminal_screen >&2 || true
  exit 1
}

# The login is held by the server until the server stops: the end of the piped session waits for it.
start_devserver "$devserver" --port 0 --fail loginURL=delay:600000x1 ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }
mkdir -m 700 "$work/home"
run_velko="$velko --home $work/home --config $work/NetworkConfiguration.plist"

# --- quit, and Ctrl-C with a line half typed: the line stands once, then that it is not run, then
# the end, with no blank row ---
# velko in a window of its own, and a line after it once it ends; the rows from FROM on must be
# EXPECTED (the window's empty rows below go with the command substitution).
ends_showing() {
  [[ $(screen_since "$1") == "$2" ]] || fail "al terminar no se vio lo esperado desde «$1»:"$'\n'"$2"
}
velko_in_window() {
  close_terminal_window
  open_terminal_window "bash -c 'trap : INT; $run_velko; echo velko terminó con \$?; sleep 600'"
  wait_for 120 screen_has "velko: escribe una orden" || fail "velko no arrancó en el terminal"
}
velko_in_window
terminal_keys $'quit\r'
wait_for 60 screen_has 'velko terminó con 0' || fail "quit no terminó velko"
ends_showing 'velko> quit' $'velko> quit\nvelko terminó con 0'
velko_in_window
terminal_keys 'sho'
wait_for 30 screen_row 'velko> sho' || fail "no se vio lo tecleado"
terminal send-keys C-c
wait_for 60 screen_has 'velko terminó con 130' || fail "Ctrl-C no terminó velko"
ends_showing 'velko> sho' $'velko> sho\n«sho» no se ejecuta: la aplicación se está cerrando\nvelko terminó con 130'

# --- Ctrl-Z, then kill %1: velko ends although it has no terminal, and its folder is free ---
open_shell
start_and_stop_velko "$run_velko"
terminal_keys $'kill %1\r'
wait_for 60 velko_gone "$work/home" || fail "velko detenido siguió en pie tras kill %1"
screen_has '«sho» no se ejecuta' || fail "velko terminado mientras estaba detenido no acabó como en primer plano"
terminal_keys $'echo vuelta-$((2+3))\r'
wait_for 30 screen_row 'vuelta-5' || fail "el intérprete no siguió tras terminar velko"

# --- velko | tee: keys typed while it ends are told, and dropped before the shell reads them ---
open_shell
terminal_keys "$run_velko | tee $work/tee.log"$'\r'
wait_for 120 screen_has "velko: escribe una orden" || fail "velko | tee no arrancó (¿la carpeta del dispositivo sigue tomada?)"
terminal_keys $'type emailTextField demo@velko.test\rtype passwordTextField velko-demo\rtap loginButton\rquit\r'
wait_for 120 screen_has 'Esperando a que termine lo que va camino del servidor' ||
  fail "velko | tee no esperó al inicio de sesión en camino"
# Typed while it waits: a whole line and half of one, each of which the shell would run.
terminal_keys $'echo fuga-$((6*7))\r'
wait_for 60 screen_has '«echo fuga-$((6*7))» no se ejecuta' || fail "la línea tecleada durante la espera no se dijo sin ejecutar"
terminal_keys 'echo medio-$((5*11))'
wait_for 30 screen_has 'echo medio-$((5*11))' || fail "el terminal no mostró lo tecleado a medias"
# The server stops: the login gets its answer, and velko ends.
stop_process "$server_pid"
server_pid=
wait_for 120 velko_gone "$work/home" || fail "velko | tee no terminó tras la respuesta"
screen_row '«echo medio-$((5*11))» no se ejecuta: la aplicación se está cerrando' ||
  fail "la línea a medias no se dijo sin ejecutar, en una fila propia"
wait_for 30 shell_prompt_back || fail "el intérprete no volvió tras velko | tee"
terminal_keys $'echo fin-$((1+1))\r'
wait_for 30 screen_row 'fin-2' || fail "el intérprete no ejecutó lo tecleado después de velko como una línea propia"
! screen_has 'fuga-42' || fail "el intérprete ejecutó una línea tecleada en velko"
! screen_has 'medio-55' || fail "el intérprete ejecutó lo tecleado a medias en velko"
