#!/usr/bin/env bash
# velko in tmux behind a slow link (slow-link.py beside this file), which holds the terminal's
# answers to where its cursor stands and the changes of the window's size, as ssh brings both late,
# or splits each escape sequence after its ESC, as the test says. Ten storms of ten width changes
# with a typed line of three rows of wide characters, velko not told it runs in tmux: every row above
# the line stays, and the line stands once, whole, before the alert that comes next and after it.
# An answer, arrow keys and the word keys (Alt-B, Alt-F, Alt-D, Alt-Backspace) whose ESC comes alone
# are read whole, not as text; Escape, then «Oferta» or «[x]» typed, leaves them as typed. Each end
# (quit, Ctrl-C, Ctrl-D after Ctrl-U, Ctrl-Z then fg) right after a resize, the answer late: velko
# reads it, and the shell's line gets none of it. Under a script stopped from elsewhere (SIGTSTP)
# while velko waits for the answer, kill %1 ends velko.
# Usage: velko-terminal-slow-link.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"

fail() {
  echo "velko-terminal-slow-link: $1" >&2
  echo "--- el enlace retiene: $(paste -sd' ' "$link.held" 2>/dev/null); preguntas: $(questions)" >&2
  echo "--- lo que muestra el terminal:" >&2
  terminal_screen >&2 || true
  exit 1
}

# How many answers velko asked the terminal for (two a question: where the cursor is, how wide).
questions() { grep -aoF $'\e[6n' "$work/raw" | wc -l || true; }
asked_more_than() { (($(questions) > $1)); }
# What the link says: the answers it holds, the changes of size it holds, the answers given so far.
link_says() { sed -n "$1p" "$link.held" 2>/dev/null || echo -1; }
held_answers() { link_says 1; }
held_sizes() { link_says 2; }
answers_given() { link_says 3; }
holds_answers() { [[ $(held_answers) == "$1" ]]; }
holds_sizes() { [[ $(held_sizes) == "$1" ]]; }
# Every question velko asked has been answered by the terminal, and nothing is held.
all_answered() { [[ $(answers_given) == "$(questions)" && $(held_answers) == 0 && $(held_sizes) == 0 ]]; }
# What velko wrote to the window since the mark (a size of $work/raw) holds TEXT.
written_since() {
  local since
  since=$(tail -c +$(($1 + 1)) "$work/raw" | tr -d '\0')
  [[ $since == *"$2"* ]]
}
raw_size() { wc -c <"$work/raw"; }
wrote_since() { (($(raw_size) > $1)); }
# velko, behind the link CONTROL, in a new window: the shell line COMMAND. The link's bound on the
# terminal's late answers is the test's (unless WAIT is "as-is": velko's own): the test's pace
# never decides what velko takes for a key.
open_linked_window() {
  link=$1
  rm -f "$link" "$link.held"
  mkfifo "$link"
  close_terminal_window
  local wait=VELKO_TEST_TERMINAL_WAIT=600
  [[ ${3:-} != as-is ]] || wait=
  open_terminal_window "env $wait /usr/bin/python3 $root/tests/scripts/slow-link.py $link $2; sleep 600"
}

# --- Storms of width changes, the sizes and answers late ---
# The login is held until the server stops: its refusal is the alert.
step "velko tras un enlace lento, con una línea tecleada"
start_devserver "$devserver" --port 0 --fail loginURL=delay:600000x1 ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }
mkdir -m 700 "$work/home"
# Not told it runs in tmux: velko learns from the answers how the terminal takes a change.
open_linked_window "$work/link" "env -u TMUX $velko --home $work/home --config $work/NetworkConfiguration.plist"
wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó tras el enlace lento"
terminal_keys $'show versionLabel\r'
kept='Label versionLabel «v 1.0.0.1»'
wait_for 60 screen_row "$kept" || fail "no se vio la línea que debe quedar"
wait_for 30 last_line_is 'velko>' || fail "no volvió el indicador"
# Three rows at 100 columns: 9 + 45 × 2 = 99, then 50 characters, then 25.
typed="velko> # $(printf '日%.0s' {1..120})"
type_line() {
  terminal_keys "${typed#velko> }"
  wait_for 30 last_line_is "$typed" || fail "no se vio la línea tecleada"
  above=$(window_lines | head -n -1)
}
type_line
# The rows above the typed line are those there were, and the typed line stands once below them,
# whole (what a storm wipes, or leaves of an earlier layout, shows here).
stands_as_typed() {
  local now
  now=$(window_lines)
  [[ $now == "$above"$'\n'"$1" ]]
}
# Each change: the window changes (the link holds the size); the answers given before it reach
# velko, which the window has left behind; then the size does; velko asks, and the terminal
# answers, held. Once the storm ends everything goes on.
storm() {
  local width mark
  step "una tormenta de anchos: $*"
  echo hold >"$link"
  for width in "$@"; do
    terminal resize-window -x "$width" -y 50
    wait_for 30 holds_sizes 1 || fail "el enlace no retuvo el cambio a $width columnas"
    if [[ $(held_answers) != 0 ]]; then
      echo pass >"$link"
      wait_for 30 holds_answers 0 || fail "el enlace no pasó las respuestas"
    fi
    mark=$(raw_size)
    echo pass >"$link"
    wait_for 30 holds_sizes 0 || fail "el enlace no pasó el cambio a $width columnas"
    # velko takes the change: it asks the terminal (or, as it once did, draws the line at once).
    wait_for 30 wrote_since "$mark" || fail "a $width columnas velko no preguntó dónde está el cursor"
    answered_and_held() { [[ $(answers_given) == "$(questions)" ]]; }
    wait_for 30 answered_and_held || fail "el terminal no contestó a $width columnas"
  done
  echo release >"$link"
  wait_for 30 all_answered || fail "quedaron preguntas sin contestar tras la tormenta"
  # A key typed after the storm comes after every answer: velko has taken them all when it shows.
  terminal_keys 'z'
  wait_for 30 stands_as_typed "${typed}z" ||
    fail "tras la tormenta $* la línea tecleada no quedó entera, una vez, bajo las filas que había"
  terminal send-keys BSpace
  wait_for 30 stands_as_typed "$typed" || fail "tras la tormenta $* no se borró lo tecleado"
}
storm 65 118 53 81 64 68 99 84 114 68
storm 88 108 68 115 116 113 99 117 95 55
storm 40 111 49 95 100 119 97 101 68 56
storm 93 54 84 60 41 88 112 58 104 110
storm 69 45 98 82 60 47 73 53 93 60
storm 62 86 94 111 61 71 86 62 75 58
storm 100 97 53 60 47 74 80 65 63 42
storm 84 89 111 109 57 62 56 117 77 87
storm 73 63 108 73 45 90 49 114 104 59
# A login, which the server holds until it stops: its refusal's alert comes after the last storm.
terminal_keys $'\x15'
log_in_held "tras la tormenta"
type_line
storm 104 105 108 107 117 74 68 112 95 96
# The server's answer: its alert goes above the typed line, and the rows above stay.
stop_process "$server_pid"
server_pid=
wait_for 60 screen_has 'Alerta «' || fail "no llegó la alerta"
wait_for 30 last_line_is "$typed" || fail "la línea tecleada no volvió bajo la alerta"
[[ $(window_lines | head -n "$(wc -l <<<"$above")") == "$above" ]] || fail "la alerta borró filas de encima de la línea tecleada"
[[ $(window_lines | grep -c '^velko> # 日') == 1 ]] || fail "tras la alerta quedó una copia de la línea tecleada"
terminal_keys $'\x15'
wait_for 30 last_line_is 'velko>' || fail "Ctrl-U no borró la línea"

# --- Escape, then keys that make no sequence: they stand as typed (velko waits for the rest of a
# sequence after a lone ESC, so the keys come as its rest) ---
step "ESC y teclas que no forman secuencia"
for keys in Oferta '[x]'; do
  terminal_keys $'\e'
  terminal_keys "$keys"
  wait_for 30 last_line_is "velko> $keys" || fail "Escape y luego «$keys» no dejó «$keys» tal como se tecleó"
  terminal_keys $'\x15'
  wait_for 30 last_line_is 'velko>' || fail "Ctrl-U no borró la línea"
done

# --- Escape sequences whose ESC comes alone: an answer, then arrow keys ---
step "secuencias cuyo ESC llega solo"
echo split >"$link"
short="velko> # $(printf 'a%.0s' {1..60})qrs"   # two rows at 45, one at 80
terminal resize-window -x 45 -y 50
terminal_keys "${short#velko> }"
wait_for 30 last_line_is "$short" || fail "no se vio la línea corta"
asked=$(questions)
terminal resize-window -x 80 -y 50
wait_for 30 asked_more_than "$asked" || fail "a 80 columnas velko no preguntó dónde está el cursor"
terminal_keys $'\e[D\e[DX'
edited="${short:0:${#short}-2}X${short: -2}"
wait_for 30 last_line_is "$edited" || fail "la respuesta o las flechas partidas tras su ESC se tomaron por texto"
wait_for 30 screen_row "$edited" || fail "la línea editada no quedó en una fila de 80"
# The word keys, each split after its ESC: Alt-B twice (a Mac's Option-Left), Alt-D erases
# «primero», Alt-F goes past «segundo», Alt-Backspace erases it.
terminal_keys $'\x05\x15tap primero segundo\eb\eb\ed\ef\e\x7fX'
wait_for 30 last_line_is 'velko> tap  X' || fail "las teclas de palabra partidas tras su ESC no movieron ni borraron por palabras"

# --- Each end right after a resize, the answer late: velko reads it, and the shell gets none ---
# An interactive shell behind the link runs velko; the shell's line after velko is checked.
typed="velko> # ${short:9}${short:9}"   # two rows at 100, three at 50
holds_an_answer() { (($(held_answers) >= 1)); }
# The window's width changed to WIDTH, the change held by the link and then let go: velko asks.
resize_through_link() {
  echo hold >"$link"
  asked=$(questions)
  terminal resize-window -x "$1" -y 50
  wait_for 30 holds_sizes 1 || fail "el enlace no retuvo el cambio de tamaño ($2)"
  echo pass >"$link"
  wait_for 30 asked_more_than "$asked" || fail "velko no preguntó dónde está el cursor ($2)"
}
# velko (on the device folder $work/home-CASE) behind the link from a shell, the line typed, then
# a resize whose answer the link holds; with "login", a login the server holds comes first; with
# "under-script", velko runs under a script, as scripts/run runs it. $mark is then where velko's
# output stands.
velko_owing_an_answer() {
  mkdir -m 700 "$work/home-$1"
  open_linked_window "$work/link-$1" "env PS1='$ ' bash --norc --noprofile -i"
  wait_for 30 shell_prompt_back || fail "el intérprete no arrancó tras el enlace ($1)"
  local command="$velko --home $work/home-$1 --config $work/NetworkConfiguration.plist"
  [[ ${3:-} != under-script ]] || command="sh -c 'trap : TERM; $command; exit \$?'"
  terminal_keys "$command"$'\r'
  wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó ($1)"
  [[ ${2:-} != login ]] || log_in_held "$1"
  terminal_keys "${typed#velko> }"
  wait_for 30 last_line_is "$typed" || fail "no se vio la línea tecleada ($1)"
  resize_through_link 50 "$1"
  wait_for 30 holds_an_answer || fail "el enlace no retuvo las respuestas ($1)"
  mark=$(raw_size)
}
# The answer comes once velko has ended its paste marks, as it gives the terminal back (written
# since $mark): velko reads it, and the shell's line gets none of it.
shell_gets_no_answer() {
  given_back() { written_since "$mark" $'\e[?2004l'; }
  wait_for 60 given_back || fail "velko no devolvió el terminal ($1)"
  echo release >"$link"
  shell_line_back() { [[ $(terminal_screen | grep -v '^$' | tail -n1) == '$'* ]]; }
  wait_for 60 shell_line_back || fail "el intérprete no volvió tras velko ($1)"
  shell_prompt_back || fail "la respuesta tardía del terminal llegó a la línea del intérprete ($1)"
  terminal_keys $'echo LIMPIO-$((6*7))\r'
  wait_for 30 screen_row 'LIMPIO-42' || fail "la respuesta tardía del terminal llegó al intérprete ($1)"
  screen_row '$ echo LIMPIO-$((6*7))' || fail "la línea del intérprete no quedó limpia ($1)"
}
step "cada final justo tras un cambio de tamaño"
for ending in quit ctrl-c ctrl-d ctrl-z; do
  velko_owing_an_answer "$ending"
  case $ending in
  quit) terminal_keys $'\x15quit\r' ;;
  ctrl-c) terminal send-keys C-c ;;
  ctrl-d) terminal_keys $'\x15\x04' ;;
  ctrl-z) terminal send-keys C-z ;;
  esac
  shell_gets_no_answer "$ending"
  if [[ $ending == ctrl-z ]]; then
    terminal_keys $'fg\r'
    wait_for 60 last_line_is "$typed" || fail "fg no volvió a mostrar la línea tecleada"
    terminal_keys $'\x15quit\r'
    wait_for 60 shell_prompt_back || fail "quit no terminó velko tras fg"
  fi
  velko_gone "$work/home-$ending" || fail "velko siguió en pie ($ending)"
done

# --- A stop from elsewhere under a script (SIGTSTP to the job, as a terminal sends it for its own
# Ctrl-Z, which velko reads as a key), the answer late: the script stops at once and the shell takes
# the terminal while velko still waits for the answer; kill %1 then ends velko, which once stopped
# itself after the kill, with nothing left to wake it ---
step "SIGTSTP de fuera bajo un guion con la respuesta tardía, y kill %1"
velko_owing_an_answer ctrl-z-kill "" under-script
job=$(ps -o pgid= -p "$(velko_pid "$work/home-ctrl-z-kill")" | tr -d ' ') || fail "no se encontró el trabajo de velko"
kill -TSTP -- "-$job"
wait_for 30 screen_has 'Stopped' || fail "SIGTSTP no detuvo el guion"
wait_for 30 shell_prompt_back || fail "el intérprete no volvió tras SIGTSTP (bajo un guion)"
terminal_keys $'kill %1\r'
wait_for 60 velko_gone "$work/home-ctrl-z-kill" || fail "kill %1 no terminó velko, que esperaba la respuesta del terminal"
terminal_keys $'jobs; echo trabajos-$((3+4))\r'
wait_for 30 screen_row 'trabajos-7' || fail "el intérprete no siguió tras kill %1"
! screen_since 'trabajos-$((3+4))' | grep -q 'Stopped' || fail "el intérprete aún lista el guion como detenido"

# --- Ctrl-D while a login is on its way, right after a resize, the answer late: what is typed while
# velko waits for the login is shown and left unrun, velko reads the answer, and the shell gets
# none of it ---
step "Ctrl-D con el inicio de sesión en camino, tras un cambio de tamaño"
start_devserver "$devserver" --port 0 --fail loginURL=delay:600000x1 ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }
velko_owing_an_answer ctrl-d-login login
# The window is 50 columns wide: what velko says is looked for in its lines, not its rows.
lines_have() { window_lines | grep_all -F -- "$1"; }
terminal_keys $'\x15\x04'
wait_for 60 lines_have 'Esperando a que termine lo que va camino del servidor' || fail "velko no esperó al inicio de sesión tras Ctrl-D"
terminal_keys $'echo fuga-$((6*7))\r'
wait_for 60 lines_have '«echo fuga-$((6*7))» no se ejecuta' || fail "lo tecleado tras Ctrl-D no se mostró ni se dijo sin ejecutar"
stop_process "$server_pid"
server_pid=
shell_gets_no_answer "Ctrl-D con un envío en camino"
! screen_row 'fuga-42' || fail "el intérprete ejecutó lo tecleado en velko tras Ctrl-D"
velko_gone "$work/home-ctrl-d-login" || fail "velko siguió en pie (Ctrl-D con un envío en camino)"

# --- A terminal that never answers (the link holds its answers for good): a key typed after a
# resize shows once velko's own wait for the answer (a second) is over ---
step "un terminal que nunca contesta"
mkdir -m 700 "$work/home-mute"
open_linked_window "$work/link-mute" "$velko --home $work/home-mute --config $work/NetworkConfiguration.plist" as-is
wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó (sin respuestas)"
terminal_keys "${short#velko> }"
wait_for 30 last_line_is "$short" || fail "no se vio la línea (sin respuestas)"
resize_through_link 60 "sin respuestas"
terminal_keys 'k'
wait_for 30 last_line_is "${short}k" || fail "lo tecleado tras el cambio de tamaño no se vio sin la respuesta del terminal"
holds_an_answer || fail "el enlace dejó pasar la respuesta (sin respuestas)"
