# Shell helpers sourced by the scripts beside this file (not run on its own).

# Runs a command as this script's child, with this script's standard input, and waits for it; its
# exit status goes to child_status. While it runs, an interrupt, hang-up or termination of this
# script stops it (by its process id) and exits, so that the script's EXIT trap runs after it.
# A child started in the background of a script ignores Ctrl-C, hence the forwarding.
child_pid=
child_status=0
run_child() {
  "$@" 0<&0 &
  child_pid=$!
  child_status=0
  wait "$child_pid" || child_status=$?
  child_pid=
}

stop_child_and_exit() {
  if [[ -n $child_pid ]]; then
    kill -TERM "$child_pid" 2>/dev/null || true
    wait "$child_pid" 2>/dev/null || true
    child_pid=
  fi
  exit "$1"
}

trap_stop_signals() {
  trap 'stop_child_and_exit 130' INT
  trap 'stop_child_and_exit 129' HUP
  trap 'stop_child_and_exit 143' TERM
}

# Stops a process this script started, by its id, and reaps it.
stop_process() {
  [[ -n ${1:-} ]] || return 0
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# Whether a Secret Service answers on the session bus that the environment names (or on the
# user's bus in $XDG_RUNTIME_DIR). No bus is started to find out.
secret_service_on_session_bus() {
  local address=${DBUS_SESSION_BUS_ADDRESS:-}
  if [[ -z $address && -n ${XDG_RUNTIME_DIR:-} && -S $XDG_RUNTIME_DIR/bus ]]; then
    address=unix:path=$XDG_RUNTIME_DIR/bus
  fi
  [[ -n $address ]] || return 1
  local reply
  reply=$(DBUS_SESSION_BUS_ADDRESS=$address dbus-send --session --reply-timeout=2000 --print-reply \
    --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null) || return 1
  [[ $reply == *"boolean true"* ]]
}
