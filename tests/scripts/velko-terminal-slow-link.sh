#!/usr/bin/env bash
# velko in tmux behind a slow link (slow-link.py beside this file), which holds the terminal's
# answers to where its cursor stands, or splits each escape sequence after its ESC, as the test
# says. A storm of width changes with a typed line of two rows, the answers held until it ends: only
# the answer to the last question, at the width the window has, lays the line out anew, so that no
# row above it goes and no stale piece of it stays, before the alert that comes next or after it.
# An answer and arrow keys whose ESC comes alone are read whole, not as text. A resize, then quit or
# Ctrl-C at once, the answer late: velko reads it before it ends, and the shell gets none of it.
# Usage: velko-terminal-slow-link.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"

fail() {
  echo "velko-terminal-slow-link: $1" >&2
  echo "--- lo que muestra el terminal:" >&2
  terminal_screen >&2 || true
  exit 1
}

last_row() { terminal_screen | grep -v '^$' | tail -n1; }
# How many times velko asked where the cursor stands, and how many answers the link holds.
questions() { grep -aoF $'\e[6n' "$work/raw" | wc -l || true; }
asked_at_least() { (($(questions) >= $1)); }
holds() { [[ $(cat "$link.held" 2>/dev/null) == "$1" ]]; }
# What velko wrote to the window since the mark (a size of $work/raw) holds TEXT.
written_since() {
  local since
  since=$(tail -c +$(($1 + 1)) "$work/raw" | tr -d '\0')
  [[ $since == *"$2"* ]]
}
raw_size() { wc -c <"$work/raw"; }
# velko, behind the link CONTROL, in a new window: the shell line COMMAND. The link's bound on the
# terminal's late answers is the test's: the test's pace never decides what velko takes for a key.
open_linked_window() {
  link=$1
  rm -f "$link" "$link.held"
  mkfifo "$link"
  close_terminal_window
  open_terminal_window "env VELKO_TEST_TERMINAL_WAIT=600 /usr/bin/python3 $root/tests/scripts/slow-link.py $link $2; sleep 600"
  wait_for 120 screen_has "velko: escribe una orden" || fail "velko no arrancó tras el enlace lento"
}
# Resizes the window to WIDTH and waits until velko has asked and the link holds the answer (the
# NUMBERth held).
resize_asking() {
  local asked
  asked=$(($(questions) + 1))
  terminal resize-window -x "$1" -y 50
  wait_for 30 asked_at_least "$asked" || fail "a $1 columnas velko no preguntó dónde está el cursor"
  wait_for 30 holds "$2" || fail "el enlace no retuvo la respuesta a $1 columnas"
}

# A line of 160 columns, two rows at 100: its rows at another width differ from each other.
digits=$(printf '0123456789%.0s' {1..16})
typed="velko> # ${digits:0:151}"
# The rows of the typed line at WIDTH columns, one a line.
rows_at() {
  local start
  for ((start = 0; start < ${#typed}; start += $1)); do printf '%s\n' "${typed:start:$1}"; done
}
# The typed line stands on rows of WIDTH, whole, at the window's end, right below the row ABOVE.
laid_out_at() {
  local rows
  rows=$(rows_at "$1" | wc -l)
  [[ $(terminal_screen | grep -v '^$' | tail -n $((rows + 1))) == "$2"$'\n'"$(rows_at "$1")" ]]
}
one_copy() { [[ $(terminal_screen | grep -c '^velko> # 0123') -eq 1 ]]; }

# --- A storm of width changes, answered late ---
# The login is held until the server stops: its refusal is the alert.
start_devserver "$devserver" --port 0 --fail loginURL=delay:600000x1 ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }
mkdir -m 700 "$work/home"
open_linked_window "$work/link" "$velko --home $work/home --config $work/NetworkConfiguration.plist"
terminal_keys $'type emailTextField demo@velko.test\rtype passwordTextField equivocada\rtap loginButton\rshow versionLabel\r'
kept='Label versionLabel «v 1.0.0.1»'
wait_for 60 screen_row "$kept" || fail "no se vio la línea que debe quedar"
wait_for 30 screen_row 'velko>' || fail "no volvió el indicador"
terminal_keys "${typed#velko> }"
wait_for 30 screen_row "${typed:100}" || fail "no se vio la línea tecleada en dos filas"
echo hold >"$link"
# Narrower and wider, ending at 45: velko asks at each, and the answers wait in the link. The first
# answer, taken at 45 columns, would look like a terminal that keeps its rows (tmux wraps them anew).
held=0
for width in 56 63 50 47 45; do
  resize_asking "$width" $((++held))
done
mark=$(raw_size)
echo release >"$link"
redrawn() { written_since "$mark" $'\e[J'"velko> # 0123"; }
wait_for 30 redrawn || fail "velko no dibujó la línea de nuevo con las respuestas"
wait_for 30 laid_out_at 45 "$kept" || fail "la línea tecleada no quedó en filas de 45 bajo «$kept»"
one_copy || fail "tras la tormenta quedó una copia de la línea tecleada"
# The server's answer: its alert goes above the typed line, and the row above stays.
stop_process "$server_pid"
server_pid=
wait_for 60 screen_has 'Alerta «' || fail "no llegó la alerta"
wait_for 30 screen_row "${typed:135}" || fail "la línea tecleada no volvió bajo la alerta"
[[ $(terminal_screen | grep -v '^$' | grep -B1 -m1 '^Alerta «' | head -n1) == "$kept" ]] ||
  fail "la alerta no quedó justo bajo «$kept»"
one_copy || fail "tras la alerta quedó una copia de la línea tecleada"

# --- Escape sequences whose ESC comes alone: an answer, then arrow keys ---
echo split >"$link"
short="velko> # $(printf 'a%.0s' {1..60})qrs"   # two rows at 45, one at 80
terminal_keys $'\x15'"${short#velko> }"
wait_for 30 screen_row "${short:45}" || fail "no se vio la línea corta en dos filas"
asked=$(($(questions) + 1))
terminal resize-window -x 80 -y 50
wait_for 30 asked_at_least "$asked" || fail "a 80 columnas velko no preguntó dónde está el cursor"
terminal_keys $'\e[D\e[DX'
edited="${short:0:${#short}-2}X${short: -2}"
wait_for 30 screen_row "$edited" || fail "la respuesta o las flechas partidas tras su ESC se tomaron por texto"

# --- A resize, then quit or Ctrl-C at once: the late answer is velko's, not the shell's ---
for ending in quit ctrl-c; do
  mkdir -m 700 "$work/home-$ending"
  cat >"$work/session-$ending.sh" <<EOF
trap : INT
$velko --home $work/home-$ending --config $work/NetworkConfiguration.plist
echo "velko terminó con \$?"
IFS= read -r line
echo "leído «\$(printf %s "\$line" | cat -v)»"
EOF
  open_linked_window "$work/link-$ending" "bash $work/session-$ending.sh"
  terminal_keys "${typed#velko> }"
  wait_for 30 screen_row "${typed:100}" || fail "no se vio la línea tecleada ($ending)"
  echo hold >"$link"
  resize_asking 50 1
  mark=$(raw_size)
  if [[ $ending == quit ]]; then
    terminal_keys $'\x15quit\r'
  else
    terminal send-keys C-c
  fi
  # The answer comes once velko has ended its paste marks: as it gives the terminal back.
  given_back() { written_since "$mark" $'\e[?2004l'; }
  wait_for 60 given_back || fail "velko no devolvió el terminal ($ending)"
  echo release >"$link"
  wait_for 60 screen_has 'velko terminó con' || fail "velko no terminó ($ending)"
  terminal_keys $'echo LIMPIO\r'
  wait_for 30 screen_has 'leído «' || fail "el intérprete no leyó la línea ($ending)"
  screen_row 'leído «echo LIMPIO»' || fail "la respuesta tardía del terminal llegó al intérprete ($ending)"
done
