#!/usr/bin/env bash
# velko at a terminal that keeps its rows when its window's width changes (xterm, the Linux console,
# st), emulated by pyte (row-keeping-terminal.py beside this file): a half-typed line of 150 columns
# at 80, the window narrowed to 50, an alert, the window widened to 200; the row above the typed
# line stays, and no row of the line's earlier layout is left behind. Then in tmux, which wraps its
# rows anew: a typed line of 147 columns at 100, the window narrowed to 50, where the cursor stands
# at the same column in both layouts; the line stands once, with no row of it left above. A line of
# 429 columns, the window made 30 × 10 and then 160 × 50 again: the line stands once, whole. A line
# that ends at a row's end, the window's height changed: the next key goes after it (it once went
# over its last character).
# Usage: velko-terminal-resize.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"

fail() {
  echo "velko-terminal-resize: $1" >&2
  exit 1
}

# The login is held until the server stops: its refusal is the alert.
step "un terminal que conserva sus filas al cambiar de ancho"
start_devserver "$devserver" --port 0 --fail loginURL=delay:600000x1 ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }
mkdir -m 700 "$work/home"
/usr/bin/python3 "$root/tests/scripts/row-keeping-terminal.py" "$server_pid" \
  "$velko" --home "$work/home" --config "$work/NetworkConfiguration.plist"

# --- tmux ---
step "tmux estrechado"
mkdir -m 700 "$work/home-tmux"
open_terminal_window "$velko --home $work/home-tmux --config $work/NetworkConfiguration.plist; sleep 600"
wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó en tmux"
cs=$(printf 'c%.0s' {1..120})
terminal_keys "type emailTextField $cs"
wait_for 30 screen_row "${cs:0:47}" || fail "no se vio lo tecleado en tmux"
raw_mark=$(wc -c <"$work/raw")
terminal resize-window -x 50 -y 50
# velko asks where the cursor stands and how wide the window is; tmux has laid the line out itself.
asked_after_resize() { tail -c +$((raw_mark + 1)) "$work/raw" | tr -d '\0' | grep_all -F $'\e[6n'; }
wait_for 30 asked_after_resize || fail "velko no preguntó dónde está el cursor tras estrecharse tmux"
# A key typed after the answer shows where velko takes the line to stand.
terminal_keys 'd'
wait_for 30 screen_row "${cs:0:47}d" || fail "la línea no quedó entera en tmux"
rows=$(terminal capture-pane -p | grep -c '^velko> type emailTextField')
((rows == 1)) || { terminal capture-pane -p >&2; fail "en tmux quedó la primera fila de la línea ($rows filas la empiezan)"; }

# --- tmux, the window made shorter than the typed line and tall again ---
# A line of 429 columns (three rows at 160) in a window of 30 × 10 holds 15 rows: tmux puts those
# that do not fit in its scrollback, and brings them back when the window grows again.
step "tmux más bajo que la línea tecleada, y alto otra vez"
close_terminal_window
mkdir -m 700 "$work/home-short"
open_terminal_window "$velko --home $work/home-short --config $work/NetworkConfiguration.plist; sleep 600"
wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó en tmux"
terminal resize-window -x 160 -y 50
terminal_keys $'show versionLabel\r'
kept='Label versionLabel «v 1.0.0.1»'
wait_for 60 screen_row "$kept" || fail "no se vio la línea que debe quedar"
long="velko> # $(printf '%s' {1000..1105})"   # 9 + 106 × 4 = 433 columns
long=${long:0:429}
terminal_keys "${long#velko> }"
last_two() { [[ $(window_lines | tail -n2) == "$kept"$'\n'"$1" ]]; }
wait_for 30 last_two "$long" || fail "no se vio la línea larga bajo «$kept»"
for size in '30 10' '160 50'; do
  questions_before=$(grep -aoF $'\e[6n' "$work/raw" | wc -l || true)
  terminal resize-window -x "${size% *}" -y "${size#* }"
  asked_again() { (($(grep -aoF $'\e[6n' "$work/raw" | wc -l || true) > questions_before)); }
  wait_for 30 asked_again || fail "velko no preguntó dónde está el cursor a ${size/ /×}"
done
terminal_keys 'e'
wait_for 30 last_two "${long}e" || fail "tras achicar y agrandar la ventana la línea no quedó una vez, entera, bajo «$kept»"
[[ $(window_lines | grep -c '^velko> # 1000') == 1 ]] || fail "tras achicar y agrandar la ventana quedó una copia de la línea"

# --- tmux, a typed line that ends at a row's end, the window's height changed ---
close_terminal_window
step "tmux: una línea que acaba al final de una fila, otra altura"
mkdir -m 700 "$work/home-full"
open_terminal_window "$velko --home $work/home-full --config $work/NetworkConfiguration.plist; sleep 600"
wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó en tmux"
full="velko> # $(printf 'y%.0s' {1..191})"   # 200 columns: two whole rows at 100
terminal_keys "${full#velko> }"
wait_for 30 last_line_is "$full" || fail "no se vio la línea que llega al final de la fila"
questions_before=$(grep -aoF $'\e[6n' "$work/raw" | wc -l || true)
terminal resize-window -x 100 -y 40
asked_again() { (($(grep -aoF $'\e[6n' "$work/raw" | wc -l || true) > questions_before)); }
wait_for 30 asked_again || fail "velko no preguntó dónde está el cursor al cambiar la altura"
terminal_keys 'd'
wait_for 30 last_line_is "${full}d" || fail "tras cambiar la altura la tecla siguiente no quedó tras la línea (se escribió sobre su último carácter)"
