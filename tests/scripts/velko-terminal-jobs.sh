#!/usr/bin/env bash
# velko at a terminal window as a job of the shell, at the edges of its end: quit and Ctrl-C leave
# no blank row, and Ctrl-C with a line half typed says once that it is not run; stopped by Ctrl-Z
# and then killed (kill %1), velko ends as in the foreground without taking the terminal back, and
# frees its device folder; with its output through a pipe (velko | tee), what is typed while it
# ends is said to be left unrun, the line not yet ended too, and the shell runs none of it. Ctrl-C
# during the wait at quit says that the line half typed is not run; with velko | tee, a Ctrl-C that
# ends tee leaves what velko says of its wait on the terminal (standard error); a SIGCONT to velko as
# it runs leaves the typed line as it stands; after Ctrl-Z and bg, velko goes on in the background
# without drawing or reading its line, and fg draws it again.
# Usage: velko-terminal-jobs.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"

fail() {
  echo "velko-terminal-jobs: $1" >&2
  echo "--- lo que muestra el terminal:" >&2
  terminal_screen >&2 || true
  exit 1
}

# The login is held by the server until the server stops: the end of the piped session waits for it.
step "el servidor local, que retiene el inicio de sesión"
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
  wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó en el terminal"
}
step "quit, y Ctrl-C con una línea a medias"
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
step "Ctrl-Z y kill %1"
open_shell
start_and_stop_velko "$run_velko"
terminal_keys $'kill %1\r'
wait_for 60 velko_gone "$work/home" || fail "velko detenido siguió en pie tras kill %1"
screen_has '«sho» no se ejecuta' || fail "velko terminado mientras estaba detenido no acabó como en primer plano"
terminal_keys $'echo vuelta-$((2+3))\r'
wait_for 30 screen_row 'vuelta-5' || fail "el intérprete no siguió tras terminar velko"

# --- velko | tee: keys typed while it ends are told, and dropped before the shell reads them ---
open_shell
step "velko | tee: lo tecleado mientras termina"
terminal_keys "$run_velko | tee $work/tee.log"$'\r'
wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko | tee no arrancó (¿la carpeta del dispositivo sigue tomada?)"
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

# --- The sections below share a server that holds a login until it stops, each on a folder of its own ---
run_on() { echo "$velko --home $work/$1 --config $work/NetworkConfiguration.plist"; }
held_login_server() {
  start_devserver "$devserver" --port 0 --fail loginURL=delay:600000x1 ||
    { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }
}
# A login with a wrong password, held by the server: once the line after it is answered, it is on its way.
login_refused_later() {
  terminal_keys $'type emailTextField demo@velko.test\rtype passwordTextField equivocada\rtap loginButton\rshow versionLabel\r'
  wait_for 60 screen_row 'Label versionLabel «v 1.0.0.1»' || fail "no se pidió el inicio de sesión"
}

# --- quit waits for the login, and a Ctrl-C then says that the line half typed is not run ---
held_login_server
step "quit espera al inicio de sesión; Ctrl-C con una línea a medias"
mkdir -m 700 "$work/home-quit"
close_terminal_window
open_terminal_window "bash -c 'trap : INT; $(run_on home-quit); echo velko terminó con \$?; sleep 600'"
wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó en el terminal"
login_refused_later
terminal_keys $'quit\r'
wait_for 60 screen_has 'Esperando a que termine lo que va camino del servidor' || fail "quit no esperó al inicio de sesión"
terminal_keys 'sho'
wait_for 30 screen_row 'sho' || fail "no se vio lo tecleado durante la espera"
terminal send-keys C-c
wait_for 60 screen_has 'velko terminó con 130' || fail "Ctrl-C durante la espera no terminó velko"
[[ $(terminal_screen | grep -v '^$' | tail -n3) == $'sho\n«sho» no se ejecuta: la aplicación se está cerrando\nvelko terminó con 130' ]] ||
  fail "Ctrl-C durante la espera de quit no dijo que la línea a medias no se ejecuta"
stop_process "$server_pid"
server_pid=

# --- velko | tee, Ctrl-C while the login is on its way: tee ends, and what velko says of its wait
# reaches the terminal all the same ---
held_login_server
step "velko | tee y Ctrl-C con el inicio de sesión en camino"
mkdir -m 700 "$work/home-tee"
open_shell
terminal_keys "$(run_on home-tee) | tee $work/tee2.log"$'\r'
wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko | tee no arrancó"
login_refused_later
terminal send-keys C-c
wait_for 60 screen_has 'Esperando a que termine lo que va camino del servidor' ||
  fail "con tee terminado por Ctrl-C, no se vio que velko esperaba ni cómo salir ya"
velko_pid "$work/home-tee" >/dev/null || fail "velko terminó con tee, sin esperar al inicio de sesión"
terminal send-keys C-c
wait_for 30 velko_gone "$work/home-tee" || fail "un segundo Ctrl-C no terminó velko"
wait_for 30 shell_prompt_back || fail "el intérprete no volvió tras velko | tee"
stop_process "$server_pid"
server_pid=

# --- A SIGCONT to velko as it runs in the foreground leaves the typed line as it stands ---
step "un SIGCONT en primer plano"
mkdir -m 700 "$work/home-cont"
close_terminal_window
open_terminal_window "$(run_on home-cont); sleep 600"
wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó en el terminal"
terminal_keys 'show ema'
wait_for 30 screen_row 'velko> show ema' || fail "no se vio lo tecleado"
kill -CONT "$(velko_pid "$work/home-cont")"
terminal_keys $'ilTextField'
typed_whole() { [[ $(terminal_screen | grep -v '^$' | tail -n1) == 'velko> show emailTextField' ]]; }
wait_for 30 typed_whole || fail "tras un SIGCONT la línea tecleada se dibujó otra vez pegada a sí misma"
terminal_keys $'\r'
wait_for 30 screen_has 'TextField emailTextField' || fail "la línea tecleada tras el SIGCONT no se cumplió"
terminal_keys $'quit\r'
wait_for 60 velko_gone "$work/home-cont" || fail "quit no terminó velko"

# --- Ctrl-Z, then bg: in the background velko neither draws nor reads the typed line, writes its
# lines plainly and goes on working; the shell's line stays, and runs; fg draws the typed line again,
# and velko edits it again ---
held_login_server
step "Ctrl-Z, bg y fg"
mkdir -m 700 "$work/home-bg"
open_shell
terminal_keys "$(run_on home-bg)"$'\r'
wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó en el terminal"
login_refused_later
terminal_keys 'sho'
wait_for 30 screen_row 'velko> sho' || fail "no se vio lo tecleado"
terminal send-keys C-z
wait_for 30 screen_has 'Stopped' || fail "Ctrl-Z no detuvo velko"
wait_for 30 shell_prompt_back || fail "el intérprete no volvió tras Ctrl-Z"
terminal_keys $'bg\r'
wait_for 30 screen_row '$ bg' || fail "no se vio bg"
wait_for 30 shell_prompt_back || fail "el intérprete no volvió tras bg"
terminal_keys 'echo HOLA'
wait_for 30 screen_row '$ echo HOLA' || fail "no se vio lo tecleado en el intérprete"
# The server stops: the refusal's alert is written while velko is in the background.
stop_process "$server_pid"
server_pid=
wait_for 60 screen_has 'Alerta «' || fail "velko en segundo plano no siguió con su trabajo (la alerta no llegó)"
screen_has '$ echo HOLA' || fail "velko en segundo plano borró la línea del intérprete"
! screen_since '$ bg' | grep_all -F 'velko> ' || fail "velko en segundo plano dibujó su línea en la del intérprete"
terminal_keys $'\r'
wait_for 30 screen_row 'HOLA' || fail "el intérprete no ejecutó su línea"
terminal_keys $'jobs\r'
running_job() { screen_since '$ jobs' | grep_all -F 'Running'; }
wait_for 30 running_job || fail "velko en segundo plano se detuvo (leyó del terminal)"
terminal_keys $'fg\r'
redrawn_after_fg() { screen_has '$ fg' && screen_since '$ fg' | grep_all -xF 'velko> sho'; }
wait_for 30 redrawn_after_fg || fail "fg no volvió a mostrar el indicador y lo tecleado"
# The terminal is velko's again, with its settings, not the shell's: it edits the line itself.
terminal_keys $'\x01X'
wait_for 30 screen_row 'velko> Xsho' || fail "tras fg velko no editaba la línea (el terminal seguía como lo deja el intérprete)"
terminal send-keys BSpace C-e
terminal_keys $'w\r'
shown_after_fg() { screen_since '$ fg' | grep_all -F 'Pantalla LoginViewController'; }
wait_for 30 shown_after_fg || fail "la orden completada tras fg no se cumplió"
terminal_keys $'quit\r'
wait_for 60 velko_gone "$work/home-bg" || fail "quit no terminó velko tras fg"

# --- A SIGSTOP and a SIGCONT from elsewhere: velko goes on in the background, and fg draws the
# prompt and the typed line again, and edits that line ---
step "SIGSTOP y SIGCONT de fuera, y fg"
mkdir -m 700 "$work/home-stop"
open_shell
terminal_keys "$(run_on home-stop)"$'\r'
wait_for 120 screen_has "velko: escribe una orden" || fail "velko no arrancó en el terminal"
terminal_keys 'sho'
wait_for 30 screen_row 'velko> sho' || fail "no se vio lo tecleado"
stopped_pid=$(velko_pid "$work/home-stop") || fail "no se encontró velko"
kill -STOP "$stopped_pid"
wait_for 30 screen_has 'Stopped' || fail "SIGSTOP no detuvo velko"
wait_for 30 shell_prompt_back || fail "el intérprete no volvió tras SIGSTOP"
kill -CONT "$stopped_pid"
terminal_keys $'jobs\r'
wait_for 30 running_job || fail "el intérprete no vio seguir a velko tras SIGCONT"
terminal_keys $'fg\r'
wait_for 30 redrawn_after_fg || fail "tras SIGSTOP y SIGCONT de fuera, fg no volvió a mostrar el indicador y lo tecleado"
terminal_keys $'w versionLabel\r'
shown_label_after_fg() { screen_since '$ fg' | grep -qxF 'Label versionLabel «v 1.0.0.1»'; }
wait_for 30 shown_label_after_fg || fail "la línea vista tras fg no fue la que se cumplió"
terminal_keys $'quit\r'
wait_for 60 velko_gone "$work/home-stop" || fail "quit no terminó velko tras fg"

# --- With `stty tostop`: Ctrl-Z then fg, and Ctrl-Z, bg then fg, draw the typed line once, on a
# row of its own (it was once drawn twice on one row: a going on was taken for a lost line after the
# main loop had drawn it). An alert written in the background stops velko (tostop) until fg. ---
held_login_server
step "con stty tostop: Ctrl-Z, bg y fg"
mkdir -m 700 "$work/home-tostop"
open_shell
terminal_keys $'stty tostop\r'
wait_for 30 shell_prompt_back || fail "el intérprete no volvió tras stty tostop"
terminal_keys "$(run_on home-tostop)"$'\r'
wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó en el terminal"
login_refused_later
terminal_keys 'show ema'
wait_for 30 screen_row 'velko> show ema' || fail "no se vio lo tecleado"
drawn_once_after() { # the shell line that gave velko the terminal back
  screen_has "$1" && [[ $(screen_since "$1" | grep -v '^$' | tail -n1) == 'velko> show ema' ]] &&
    [[ $(screen_since "$1" | grep -c 'show ema') == 1 ]]
}
stops() { terminal_screen | grep -c 'Stopped' || true; }
stopped_more() { (($(stops) > $1)); }
stop_velko() {
  local before
  before=$(stops)
  terminal send-keys C-z
  wait_for 30 stopped_more "$before" || fail "Ctrl-Z no detuvo velko ($1)"
  wait_for 30 shell_prompt_back || fail "el intérprete no volvió tras Ctrl-Z ($1)"
}
# The alert, written in the background, stops velko.
stop_velko alerta
terminal_keys $'bg\r'
wait_for 30 shell_prompt_back || fail "el intérprete no volvió tras bg"
before=$(stops)
stop_process "$server_pid"
server_pid=
terminal_keys $'jobs\r'
stopped_by_output() { terminal_keys $'jobs\r'; screen_since '$ jobs' | grep_all -F 'Stopped'; }
wait_for 60 stopped_by_output || fail "velko en segundo plano no se detuvo al escribir (tostop)"
terminal_keys $'fg # alerta\r'
wait_for 30 screen_has 'Alerta «' || fail "la alerta no se escribió tras fg"
wait_for 30 drawn_once_after 'Alerta «' || fail "tras fg la línea tecleada no quedó una vez en su fila bajo la alerta"
terminal_keys $'\x15alert 0\r'
wait_for 30 screen_row 'velko> alert 0' || fail "no se contestó la alerta"
terminal_keys 'show ema'
wait_for 30 screen_row 'velko> show ema' || fail "no se vio lo tecleado"
for round in 1 2 3; do
  stop_velko "vuelta $round"
  terminal_keys "fg # $round"$'\r'
  wait_for 30 drawn_once_after "\$ fg # $round" || fail "fg tras Ctrl-Z no dibujó la línea tecleada una vez en su fila (vuelta $round)"
  stop_velko "vuelta $round, bg"
  terminal_keys "bg # $round"$'\r'
  wait_for 30 shell_prompt_back || fail "el intérprete no volvió tras bg (vuelta $round)"
  terminal_keys "fg # $round."$'\r'
  wait_for 30 drawn_once_after "\$ fg # $round." || fail "fg tras bg no dibujó la línea tecleada una vez en su fila (vuelta $round)"
done
terminal_keys $'ilTextField\r'
wait_for 30 screen_has 'TextField emailTextField' || fail "la línea tecleada no se cumplió tras las vueltas"
terminal_keys $'quit\r'
wait_for 60 velko_gone "$work/home-tostop" || fail "quit no terminó velko"
