# shellcheck shell=bash
# Sourced by the scripts beside this file that run velko as a person does, through a pipe or at a
# terminal, against the devserver of its build folder (VELKO, the first argument). Sets velko,
# root, devserver and work (a temporary folder, $work/user the home); session_pid is the process
# the script starts, stopped with the server however the script ends.
set -euo pipefail
velko=$(realpath "$1")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
source "$root/scripts/helpers.sh"
devserver=$(cd "$(dirname "$velko")/../.." && pwd)/tools/devserver
work=$(mktemp -d)
session_pid=
cleanup() {
  stop_process "$session_pid"
  # What runs in the window ends on its hang-up, perhaps still writing in $work: waited for (killed
  # after a minute), so that nothing removed below is still in use.
  local processes
  processes=$(window_processes)
  close_terminal_window
  wait_for 60 processes_gone $processes || kill -KILL $processes 2>/dev/null || true
  stop_process "$server_pid"
  rm -rf "$work"
}
trap cleanup EXIT
export_sanitizer_options
export VELKO_RESOURCES=$root/resources HOME=$work/user
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR VELKO_HOME
mkdir -m 700 "$work/user"

# The last lines of the log of velko on the device folder HOME (its Logs/velko.log), when there is one.
show_velko_log() {
  [[ -f $1/Logs/velko.log ]] || return 0
  echo "--- registro de velko ($1/Logs/velko.log, últimas 40 líneas):" >&2
  tail -n 40 "$1/Logs/velko.log" >&2 || true
}

# Ends the script as failed: what velko wrote to $work/out and $work/err and the end of its log, then
# the script's name and MESSAGE, last, where a long output leaves it seen.
fail_showing_output() {
  echo "--- salida de velko:" >&2
  cat "$work/out" >&2 || true
  echo "--- errores de velko:" >&2
  cat "$work/err" >&2 || true
  show_velko_log "$work/home"
  echo "$(basename "$0" .sh): $1" >&2
  exit 1
}

# A terminal window as a person's, for what it shows rather than what was written to it: tmux on a
# socket of its own in $work, 100 columns by 50 rows, started by open_terminal_window COMMAND (a
# shell line). terminal_keys types TEXT (each byte a key: $'\r' is Return, $'\e[D' Left);
# terminal_screen prints its rows as they show, the scrolled-off ones first; $work/raw gets every
# byte the program writes to it. close_terminal_window closes it as a window is closed: the
# program's terminal hangs up.
terminal() { tmux -S "$work/tmux" "$@"; }
open_terminal_window() {
  printf 'set -g history-limit 20000\n' >"$work/tmux.conf"
  terminal -f "$work/tmux.conf" new-session -d -x 100 -y 50 "$1"
  terminal pipe-pane -o "cat >>'$work/raw'"
}
# The window's programs and every process they started, by id.
window_processes() {
  [[ -S $work/tmux ]] || return 0
  local pids
  pids=$(terminal list-panes -a -F '#{pane_pid}' 2>/dev/null | paste -sd, -) || return 0
  while [[ -n $pids ]]; do
    tr , '\n' <<<"$pids"
    pids=$(pgrep -P "$pids" | paste -sd, -) || true
  done
}
processes_gone() {
  local pid
  for pid in "$@"; do
    ! kill -0 "$pid" 2>/dev/null || return 1
  done
}
terminal_keys() { terminal send-keys -l -- "$1"; }
terminal_screen() { terminal capture-pane -p -S - 2>/dev/null; }
close_terminal_window() {
  [[ -S $work/tmux ]] || return 0
  terminal kill-server 2>/dev/null || true
  rm -f "$work/tmux"
}

# What the window shows: whether it holds TEXT, whether one of its rows is TEXT, and the rows from
# the last one that holds FROM on (all of them while none does).
screen_has() { terminal_screen | grep_all -F -- "$1"; }
screen_row() { terminal_screen | grep_all -xF -- "$1"; }
screen_since() { terminal_screen | awk -v from="$1" 'index($0, from) { rows = "" } { rows = rows $0 "\n" } END { printf "%s", rows }'; }
# The window's lines, its rows joined where they wrap, with no trailing blanks or empty lines; and
# whether the last of them is TEXT.
window_lines() {
  local all
  all=$(terminal capture-pane -p -J -S - | sed 's/ *$//')
  printf '%s\n' "$all"
}
last_line_is() { [[ $(window_lines | tail -n1) == "$1" ]]; }

# In velko's window: a login that the server (started with --fail loginURL=delay:600000x1) holds
# until it stops, its refusal then an alert; back when the prompt is (the script's `fail` says
# when it is not, naming CASE).
log_in_held() {
  terminal_keys $'type emailTextField demo@velko.test\rtype passwordTextField equivocada\rtap loginButton\r'
  wait_for 60 screen_row 'velko> tap loginButton' || fail "no se pidió el inicio de sesión ($1)"
  wait_for 30 last_line_is 'velko>' || fail "no volvió el indicador ($1)"
}

# The process id of the velko that runs on the device folder HOME, and whether none does.
velko_pid() { pgrep -f -- "^$velko .*--home $1( |\$)"; }
velko_gone() { ! velko_pid "$1" >/dev/null; }

# An interactive shell in a new window, with a plain prompt (the script's `fail` says when it does
# not start), and whether its prompt is back on the last row.
shell_prompt_back() { [[ $(terminal_screen | grep -v '^$' | tail -n1) == '$' ]]; }
open_shell() {
  close_terminal_window
  open_terminal_window "env PS1='$ ' bash --norc --noprofile -i"
  wait_for 30 shell_prompt_back || fail "el intérprete de órdenes no arrancó"
}

# In the open shell: starts velko (the command line COMMAND), types «sho» and stops it with Ctrl-Z,
# until the shell's prompt is back.
start_and_stop_velko() {
  terminal_keys "$1"$'\r'
  wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó en el terminal"
  terminal_keys 'sho'
  wait_for 30 screen_has 'velko> sho' || fail "no se vio lo tecleado"
  terminal send-keys C-z
  wait_for 30 screen_has 'Stopped' || fail "Ctrl-Z no detuvo velko"
  wait_for 30 shell_prompt_back || fail "el intérprete no volvió tras Ctrl-Z"
}
