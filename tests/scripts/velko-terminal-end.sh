#!/usr/bin/env bash
# velko at a terminal window, started from an interactive shell as a person starts it, and the ways
# its session stops and ends: Ctrl-Z stops it and fg draws the prompt and the typed line again;
# quit while a «Guardar como» is on its way waits for it, and prints the notifications that fall due
# meanwhile before it ends; what is typed during that wait is shown and left unrun, and the shell
# runs none of it afterwards; a closed window (with and without scripts/run) still waits for the
# held send's answer, which the device keeps; Ctrl-\ under scripts/run ends it at once; and
# scripts/run stopped by Ctrl-Z leaves the shell's line in the shell's own mode, and killed (kill
# %1) ends whole, velko, its server and itself.
# Usage: velko-terminal-end.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"
build=$(cd "$(dirname "$velko")/../.." && pwd)
# What scripts/run started (its server, the keychain's bus) is stopped by its process id, should
# the test end before scripts/run did.
stop_leftovers() {
  local pid
  for pid in $(pgrep -f -- "$work/home[0-9]*(\.servidor\.json|/Keychain)" || true); do
    kill -TERM "$pid" 2>/dev/null || true
  done
  cleanup
}
trap stop_leftovers EXIT

fail() {
  echo "velko-terminal-end: $1" >&2
  echo "--- lo que muestra el terminal:" >&2
  terminal_screen >&2 || true
  exit 1
}

login_and_open_menu() {
  terminal_keys $'type emailTextField demo@velko.test\rtype passwordTextField velko-demo\rtap loginButton\rwait 20\r'
  terminal_keys $'tap hideNotifications\rtap openSection1\rwait 5\r'
  wait_for 120 screen_has 'velko> wait 5' || fail "no se abrió la carta"
}

# A «Guardar como» of the open menu, named NAME.
save_as() {
  terminal_keys $'tap sendButton\rtap saveOrderButton\ralert-type '"$1"$'\ralert Guardar\r'
}

# Whether the draft NAME of the device HOME holds the number the server gave it (the menu has no
# products, whose own ids would read alike).
numbered_draft() {
  grep -qE '"id":[0-9]+' "$1/Documents/orders/draft_orders/SaveBrochuresOrder/$2.vdo" 2>/dev/null
}

# --- Ctrl-Z, fg, and quit while an upload is on its way ---
# The first upload is refused: the sync manager takes the draft, says so, and uploads it again; the
# server holds that upload 12 s.
step "Ctrl-Z y fg desde el intérprete"
start_devserver "$devserver" --port 0 --fail saveOrderURL=500x1 --fail saveOrderURL=delay:12000x1 ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }
mkdir -m 700 "$work/home"
open_shell
# Ctrl-Z gives the terminal to the shell; fg gives it back with the prompt and the line typed.
start_and_stop_velko "$velko --home $work/home --config $work/NetworkConfiguration.plist"
terminal_keys $'fg\r'
redrawn() { screen_has '$ fg' && screen_since '$ fg' | grep_all -xF 'velko> sho'; }
wait_for 30 redrawn || fail "fg no volvió a mostrar el indicador y lo tecleado"
terminal_keys $'w\r'
shown_after_fg() { screen_has '$ fg' && screen_since '$ fg' | grep_all -F 'Pantalla LoginViewController'; }
wait_for 60 shown_after_fg || fail "la orden completada tras fg no se cumplió"

step "quit mientras un «Guardar como» va camino del servidor"
login_and_open_menu
save_as Cierre
refused() { screen_has 'Alerta «El pedido no se puede sincronizar»'; }
wait_for 60 refused || fail "el servidor no rechazó el primer envío"
pid=$(velko_pid "$work/home") || fail "no se encontró velko"
terminal_keys $'quit\r'
wait_for 60 screen_has 'Esperando a que termine lo que va camino del servidor' ||
  fail "velko no esperó a la subida en camino"
# Typed while it waits: a whole line and half of one, each of which the shell would run.
terminal_keys $'echo fuga-$((6*7))\r'
terminal_keys 'echo medio-$((5*11))'
wait_for 60 screen_has '«echo fuga-$((6*7))» no se ejecuta' || fail "lo tecleado durante la espera no se dijo sin ejecutar"
wait_for 120 velko_gone "$work/home" || fail "velko no terminó tras la respuesta"
# The notifications were printed by velko, before it ended.
screen_has 'Notificación: Borrador Encolado: Su pedido Cierre' || fail "se perdió «Borrador Encolado»"
screen_has 'Notificación: Pedido guardado: Su pedido Cierre se ha sincronizado.' || fail "se perdió «Pedido guardado»"
screen_has '«echo medio-$((5*11))» no se ejecuta' || fail "la línea a medias no se dijo sin ejecutar"
wait_for 30 shell_prompt_back || fail "el intérprete no volvió tras velko"
terminal_keys $'echo fin-$((1+1))\r'
ended() { terminal_screen | grep_all -x 'fin-2'; }
wait_for 30 ended || fail "el intérprete no ejecutó lo tecleado después de velko como una línea propia"
! screen_has 'fuga-42' || fail "el intérprete ejecutó una línea tecleada en velko"
! screen_has 'medio-55' || fail "el intérprete ejecutó lo tecleado a medias en velko"
numbered_draft "$work/home" Cierre || fail "el borrador no guardó el número del servidor"
stop_process "$server_pid"
server_pid=

# --- A closed window: the held send is answered before velko ends, and its number kept ---
closed_window_waits() { # HOME, then the command that starts velko on it
  local home=$1
  open_shell
  terminal_keys "$2"$'\r'
  wait_for 180 screen_has "velko: escribe una orden" || fail "velko no arrancó: $2"
  login_and_open_menu
  save_as Ventana
  wait_for 60 screen_has 'velko> alert Guardar' || fail "no se pidió el «Guardar como»"
  velko_pid "$home" >/dev/null || fail "no se encontró velko"
  close_terminal_window
  wait_for 120 velko_gone "$home" || fail "velko no terminó tras cerrarse la ventana"
  numbered_draft "$home" Ventana || fail "al cerrarse la ventana velko terminó sin la respuesta del envío en camino: $2"
}

step "una ventana cerrada espera la respuesta del envío"
start_devserver "$devserver" --port 0 --fail saveOrderURL=delay:8000x1 ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }
mkdir -m 700 "$work/home2"
closed_window_waits "$work/home2" "$velko --home $work/home2 --config $work/NetworkConfiguration.plist"
stop_process "$server_pid"
server_pid=

step "una ventana cerrada bajo scripts/run espera la respuesta del envío"
run=(env VELKO_RUN_BUILT=1 "VELKO_BUILD_DIR=$build" VELKO_PORT=0)
closed_window_waits "$work/home3" \
  "${run[*]} 'VELKO_SERVER_OPTIONS=--fail saveOrderURL=delay:8000x1' $root/scripts/run --home $work/home3"
server_gone() { ! pgrep -f -- "--state $work/home3.servidor.json" >/dev/null; }
wait_for 60 server_gone || fail "scripts/run no detuvo su servidor tras cerrarse la ventana"

# --- Ctrl-\ under scripts/run: velko ends at once, and scripts/run stops what it started ---
open_shell
step "Ctrl-\\ bajo scripts/run"
terminal_keys "${run[*]} $root/scripts/run --home $work/home4"$'\r'
wait_for 180 screen_has "velko: escribe una orden" || fail "scripts/run no abrió velko"
velko_pid "$work/home4" >/dev/null || fail "no se encontró velko bajo scripts/run"
terminal send-keys 'C-\'
wait_for 30 velko_gone "$work/home4" || fail "Ctrl-\\ no terminó velko bajo scripts/run"
quit_server_gone() { ! pgrep -f -- "--state $work/home4.servidor.json" >/dev/null; }
wait_for 30 quit_server_gone || fail "scripts/run no detuvo su servidor tras Ctrl-\\"
wait_for 30 shell_prompt_back || fail "el intérprete no volvió tras Ctrl-\\"

# --- Ctrl-Z, then kill %1, under scripts/run: the shell's next line is in the shell's own mode, and
# velko, its server and the script itself end, with no fg. velko gives the terminal back before its
# job stops: once the terminal stopped the script at once, the shell took the terminal and set it,
# and velko's settings, given back after, landed over the shell's (its line echoed twice, its
# editing keys dead, in 4 runs of 40). VELKO_TEST_TERMINAL_GIVE_BACK_PAUSE holds velko between
# finding the terminal its own and giving it back, as a loaded machine may, every time. ---
open_shell
step "Ctrl-Z y kill %1 bajo scripts/run"
terminal_keys "${run[*]} VELKO_TEST_TERMINAL_GIVE_BACK_PAUSE=2 $root/scripts/run --home $work/home5"$'\r'
wait_for 180 screen_has "velko: escribe una orden" || fail "scripts/run no abrió velko"
stopped_pid=$(velko_pid "$work/home5") || fail "no se encontró velko bajo scripts/run"
# A line typed, and shown: the terminal has answered whatever velko asked it before (its answers
# come before the keys), so that the stop is a plain one.
terminal_keys 'sho'
wait_for 30 screen_row 'velko> sho' || fail "no se vio lo tecleado bajo scripts/run"
terminal send-keys C-z
wait_for 30 screen_has 'Stopped' || fail "Ctrl-Z no detuvo scripts/run"
wait_for 30 shell_prompt_back || fail "el intérprete no volvió tras Ctrl-Z"
# velko stopped too: whatever it gives the terminal back, it has given.
process_stopped() {
  local stat
  stat=$(<"/proc/$1/stat") || return 1
  [[ ${stat##*) } == T* ]]
}
wait_for 30 process_stopped "$stopped_pid" || fail "velko no se detuvo con scripts/run"
# A line typed with an editing key (Ctrl-A puts the «s» of «stty» first): the shell shows it once, as
# it runs it, and its terminal echoes and edits lines itself.
terminal_keys 'tty -a; echo modo-$((2+2))'
terminal send-keys C-a
terminal_keys $'s\r'
wait_for 30 screen_row 'modo-4' || fail "el intérprete no ejecutó la línea tras Ctrl-Z"
screen_row '$ stty -a; echo modo-$((2+2))' && ! screen_has '^A' ||
  fail "tras Ctrl-Z la línea del intérprete no se vio una vez, como se tecleó (el terminal seguía en el modo de velko)"
shell_mode() { screen_since '$ stty -a' | grep_all -E "(^| )$1( |\$)"; }
shell_mode icanon && shell_mode echo || fail "tras Ctrl-Z el terminal no quedó como lo quiere el intérprete (icanon echo)"
terminal_keys $'kill %1\r'
wait_for 60 velko_gone "$work/home5" || fail "kill %1 no terminó velko bajo scripts/run"
run_gone() { ! pgrep -f -- "scripts/run --home $work/home5\$" >/dev/null; }
wait_for 60 run_gone || fail "scripts/run siguió detenido tras kill %1, esperando a fg"
killed_server_gone() { ! pgrep -f -- "--state $work/home5.servidor.json" >/dev/null; }
wait_for 30 killed_server_gone || fail "scripts/run no detuvo su servidor tras kill %1"
terminal_keys $'jobs; echo trabajos-$((3+4))\r'
wait_for 30 screen_row 'trabajos-7' || fail "el intérprete no siguió tras kill %1"
! screen_since 'trabajos-$((3+4))' | grep -q 'Stopped' || fail "el intérprete aún lista scripts/run como detenido"
