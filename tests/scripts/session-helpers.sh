# shellcheck shell=bash
# Sourced by the scripts beside this file that run velko as a person does, through a pipe or at a
# terminal, against the devserver of its build folder (VELKO, the first argument). Sets velko,
# root, devserver and work (a temporary folder, $work/user the home); session_pid is the process
# the script starts, stopped with the server however the script ends.
set -euo pipefail
velko=$(realpath "$1")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/helpers.sh"
devserver=$(cd "$(dirname "$velko")/../.." && pwd)/tools/devserver
work=$(mktemp -d)
session_pid=
cleanup() {
  stop_process "$session_pid"
  stop_process "$server_pid"
  rm -rf "$work"
}
trap cleanup EXIT
export_sanitizer_options
export VELKO_RESOURCES=$root/resources HOME=$work/user
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR VELKO_HOME
mkdir -m 700 "$work/user"

# Waits, at most SECONDS, until the command (COMMAND...) holds; false when it did not.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# Ends the script as failed: the script's name and MESSAGE, then what velko wrote to $work/out and
# $work/err.
fail_showing_output() {
  echo "$(basename "$0" .sh): $1" >&2
  echo "--- salida de velko:" >&2
  cat "$work/out" >&2 || true
  echo "--- errores de velko:" >&2
  cat "$work/err" >&2 || true
  exit 1
}
