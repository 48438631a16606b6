#!/usr/bin/env bash
# How every test and scripts/run wait for the local server to start: until it prints its port, for
# as long as a loaded machine may take (a stand-in server takes 15 s here), and the port taken is
# the one it prints, never a port line an earlier server left in the same folder. A server that ends
# without listening is no server, and its exit status is kept; one that never listens is given up
# at the bound, with a word why.
# Usage: server-start.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
work=$(mktemp -d)
source "$root/scripts/helpers.sh"
trap 'stop_process "$server_pid"; rm -rf "$work"' EXIT

fail() {
  echo "server-start: $1" >&2
  exit 1
}

printf '#!/bin/sh\nsleep 15\necho 4242\nexec sleep 600\n' >"$work/slow-server"
printf '#!/bin/sh\necho "no escucha" >&2\nexit 3\n' >"$work/refused-server"
chmod +x "$work/slow-server" "$work/refused-server"

step "un servidor lento"
echo 1111 >"$work/port"
start_devserver "$work/slow-server" --port 0 || fail "no se esperó a un servidor lento (estado $server_status)"
[[ $(head -n1 "$work/port") == 4242 ]] || fail "se tomó el puerto $(head -n1 "$work/port"), no el del servidor"
stop_process "$server_pid"
server_pid=

step "un servidor que termina sin escuchar"
! start_devserver "$work/refused-server" --port 0 || fail "un servidor que terminó sin escuchar pasó por arrancado"
[[ $server_status -eq 3 && -z $server_pid ]] || fail "el servidor que no arrancó dejó el estado $server_status"
grep -qxF 'no escucha' "$work/devserver.log" || fail "no quedó lo que dijo el servidor que no arrancó"

step "un servidor que nunca escucha"
printf '#!/bin/sh\nexec sleep 600\n' >"$work/hung-server"
chmod +x "$work/hung-server"
start_bound=1
! start_devserver "$work/hung-server" --port 0 || fail "un servidor que no escucha pasó por arrancado"
[[ -z $server_pid ]] || fail "el servidor colgado siguió en pie"
grep -qF 'se da por colgado' "$work/devserver.log" || fail "no se dijo por qué se dejó de esperar al servidor"
