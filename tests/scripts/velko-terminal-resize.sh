#!/usr/bin/env bash
# velko at a terminal that keeps its rows when its window's width changes (xterm, the Linux console,
# st), emulated by pyte (row-keeping-terminal.py beside this file): a half-typed line of 150 columns
# at 80, the window narrowed to 50, an alert, the window widened to 200; the row above the typed
# line stays, and no row of the line's earlier layout is left behind. Then in tmux, which wraps its
# rows anew: a typed line of 147 columns at 100, the window narrowed to 50, where the cursor stands
# at the same column in both layouts; the line stands once, with no row of it left above.
# Usage: velko-terminal-resize.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"

fail() {
  echo "velko-terminal-resize: $1" >&2
  exit 1
}

# The login is held until the server stops: its refusal is the alert.
start_devserver "$devserver" --port 0 --fail loginURL=delay:600000x1 ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }
mkdir -m 700 "$work/home"
/usr/bin/python3 "$root/tests/scripts/row-keeping-terminal.py" "$server_pid" \
  "$velko" --home "$work/home" --config "$work/NetworkConfiguration.plist"

# --- tmux ---
mkdir -m 700 "$work/home-tmux"
open_terminal_window "$velko --home $work/home-tmux --config $work/NetworkConfiguration.plist; sleep 600"
wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó en tmux"
cs=$(printf 'c%.0s' {1..120})
terminal_keys "type emailTextField $cs"
wait_for 30 screen_row "${cs:0:47}" || fail "no se vio lo tecleado en tmux"
raw_mark=$(wc -c <"$work/raw")
terminal resize-window -x 50 -y 50
# velko asks where the cursor stands, and with the answer wipes the line and draws it again.
redrawn_after_resize() {
  local since
  since=$(tail -c +$((raw_mark + 1)) "$work/raw" | tr -d '\0')
  [[ $since == *$'\e[6n'* && ${since#*$'\e[6n'} == *$'\e[J'*"${cs:0:47}" ]]
}
wait_for 30 redrawn_after_resize || fail "velko no dibujó la línea de nuevo tras estrecharse tmux"
wait_for 30 screen_row "${cs:0:47}" || fail "la línea no quedó entera en tmux"
rows=$(terminal capture-pane -p | grep -c '^velko> type emailTextField')
((rows == 1)) || { terminal capture-pane -p >&2; fail "en tmux quedó la primera fila de la línea ($rows filas la empiezan)"; }
