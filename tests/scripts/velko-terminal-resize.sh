#!/usr/bin/env bash
# velko at a terminal that keeps its rows when its window's width changes (xterm, the Linux console,
# st), emulated by pyte (row-keeping-terminal.py beside this file): a half-typed line of 150 columns
# at 80, the window narrowed to 50, an alert, the window widened to 200; the row above the typed
# line stays, and no row of the line's earlier layout is left behind.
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
