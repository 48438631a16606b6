#!/usr/bin/env bash
# velko at a terminal whose window is dragged (its size changed every 30 to 50 ms) while an alert
# comes, with a typed line of three rows: in tmux, and behind a slow link (slow-link.py beside this
# file) that holds the changes of size the while, as ssh brings them late, velko not told it runs
# in tmux. tmux lays its rows out anew at once, and tells the program of a change up to a quarter of
# a second later; behind the link velko hears of none until the drag ends. Every row above the typed
# line stands once, the alert's among them, and the typed line once below them, whole. What is
# judged is the screen once the window stands still, whatever came when.
# Usage: velko-terminal-drag.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"

fail() {
  echo "velko-terminal-drag: $1" >&2
  echo "--- lo que muestra el terminal:" >&2
  terminal_screen >&2 || true
  exit 1
}

# How many answers velko asked the terminal for (two a question).
questions() { grep -aoF $'\e[6n' "$work/raw" | wc -l || true; }
asked_more_than() { (($(questions) > $1)); }

# Three rows at 100 columns: 9 + 250 = 259 columns, a multiple of no width the drag goes through.
typed="velko> # $(printf 'abcdefghij%.0s' {1..25})"

# velko, started by COMMAND in a new window, with a line that must stay, a login the server holds
# until it stops (its refusal is the alert), and the typed line; then a change of size that shows
# velko how the terminal takes one (velko asks where its cursor stands and how wide it is).
prepare() {
  start_devserver "$devserver" --port 0 --fail loginURL=delay:600000x1 ||
    { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }
  close_terminal_window
  rm -f "$work/raw"
  open_terminal_window "$1; sleep 600"
  wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó ($2)"
  terminal_keys $'show versionLabel\r'
  log_in_held "$2"
  terminal_keys "${typed#velko> }"
  wait_for 30 last_line_is "$typed" || fail "no se vio la línea tecleada ($2)"
  above=$(window_lines | head -n -1)
  local asked
  asked=$(questions)
  terminal resize-window -x 90 -y 50
  wait_for 30 asked_more_than "$asked" || fail "velko no preguntó dónde está el cursor a 90 columnas ($2)"
  terminal_keys 'z'
  wait_for 30 last_line_is "${typed}z" || fail "tras el primer cambio de tamaño no se vio lo tecleado ($2)"
  terminal send-keys BSpace
  wait_for 30 last_line_is "$typed" || fail "no se borró lo tecleado ($2)"
}

# The drag: the widths, one every 30 to 50 ms, the server stopped after the fifth (the login's
# refusal, an alert, comes while the window goes on changing).
drag() {
  local count=0 width
  for width in "$@"; do
    terminal resize-window -x "$width" -y 50
    if ((++count == 5)); then
      stop_process "$server_pid"
      server_pid=
    fi
    sleep "0.0$((3 + RANDOM % 3))"
  done
}

# Once the window stands still at 100 columns, and velko has asked after it: the alert stands below
# the rows that were there, once, and the typed line below it, once and whole, as a key typed
# after everything shows.
judge() {
  local asked now rest block
  asked=$(questions)
  terminal resize-window -x 100 -y 50
  wait_for 30 asked_more_than "$asked" || fail "velko no preguntó dónde está el cursor tras el arrastre ($1)"
  wait_for 60 screen_has 'Alerta «' || fail "no llegó la alerta ($1)"
  terminal_keys 'z'
  wait_for 30 last_line_is "${typed}z" || fail "tras el arrastre la línea tecleada no quedó entera al final ($1)"
  now=$(window_lines)
  [[ $now == "$above"$'\n'* ]] || fail "el arrastre borró o cambió filas de encima de la línea tecleada ($1)"
  rest=${now#"$above"$'\n'}
  block=$(head -n -1 <<<"$rest")
  [[ $block == "$alert" ]] || fail "entre las filas de antes y la línea tecleada no quedó solo la alerta, una vez ($1)"
}

alert=$'Alerta «Incidencia»\n  mensaje «Usuario o contraseña incorrectos.»\n  botón 0 «Aceptar» [cancelar]'

# --- tmux: velko in the window, told it runs in tmux ---
step "tmux: la ventana arrastrada"
mkdir -m 700 "$work/home"
prepare "$velko --home $work/home --config $work/NetworkConfiguration.plist" tmux
drag 84 73 61 95 58 66 110 47 88 52 71 99 64 117 45 80 56 93 68 77
judge tmux

# --- Behind the slow link, velko not told it runs in tmux; the link holds the changes of size
# while the window is dragged, and lets them go once it stands still ---
step "tras el enlace lento: la ventana arrastrada"
mkdir -m 700 "$work/home-link"
rm -f "$work/link" "$work/link.held"
mkfifo "$work/link"
prepare "env -u TMUX /usr/bin/python3 $root/tests/scripts/slow-link.py $work/link $velko --home $work/home-link --config $work/NetworkConfiguration.plist" "enlace lento"
echo hold >"$work/link"
drag 62 104 49 86 71 115 55 97 66 43 79 108 58 91 74 50 112 69 83 61
echo release >"$work/link"
judge "enlace lento"
