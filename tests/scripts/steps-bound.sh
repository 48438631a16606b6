#!/usr/bin/env bash
# A script test that hangs under CTest ends itself before CTest's time-out: at its own bound it
# fails by its `fail`, which shows what its programs printed so far, naming the step it was at; what
# it started is stopped, by its EXIT trap and the TERM its children get. One that passes leaves its
# watchdog behind for no longer than a second.
# Usage: steps-bound.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
source "$root/scripts/helpers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "steps-bound: $1" >&2
  cat "$work/out" >&2 || true
  exit 1
}

# A test that starts a server (its process id in $work/server), prints a line, and then hangs in a
# step of its own, or ends, as its argument says.
cat >"$work/stand-in.sh" <<STAND_IN
#!/usr/bin/env bash
set -euo pipefail
source "$root/tests/scripts/steps.sh"
echo "\$step_watchdog_pid" >"$work/watchdog"
fail() { echo "stand-in: \$1" >&2; echo "--- lo que imprimió:" >&2; cat "$work/printed" >&2; exit 1; }
trap 'kill "\$server" 2>/dev/null || true; echo "limpieza hecha" >&2' EXIT
sleep 600 &
server=\$!
echo "\$server" >"$work/server"
step "el servidor arranca"
echo "lo impreso antes de colgarse" >"$work/printed"
[[ \$1 == cuelga ]] || exit 0
step "el paso colgado"
sleep 600
STAND_IN
chmod +x "$work/stand-in.sh"

step "una prueba que se cuelga se detiene antes del límite de CTest"
VELKO_TEST_TIMEOUT=12 "$work/stand-in.sh" cuelga >"$work/out" 2>&1 &
stand_in=$!
# 2 s of its own, and then the time its children and trap take on a loaded machine.
wait_for 60 process_gone "$stand_in" || { stop_process "$stand_in"; fail "la prueba colgada siguió tras su límite"; }
status=0
wait "$stand_in" || status=$?
((status == 1)) || fail "la prueba colgada terminó con $status, no 1"
grep -qE '^stand-in: sin acabar a los [0-9]+ s, cerca de su límite de 12 s, en el paso 2 \(el paso colgado\)$' "$work/out" ||
  fail "no se dijo en qué paso se colgó"
grep -qxF 'lo impreso antes de colgarse' "$work/out" || fail "no se mostró lo que imprimió la prueba"
grep -qxF 'limpieza hecha' "$work/out" || fail "no corrió la limpieza de la prueba"
grep -qE '^== paso 1, a los [0-9]+ s: el servidor arranca$' "$work/out" ||
  fail "el primer paso no se nombró al empezar"
wait_for 30 process_gone "$(cat "$work/server")" || fail "siguió el servidor de la prueba colgada"
wait_for 30 process_gone "$(cat "$work/watchdog")" || fail "siguió el vigilante de la prueba colgada"

step "una prueba que acaba no deja nada en marcha"
VELKO_TEST_TIMEOUT=12 "$work/stand-in.sh" acaba >"$work/out" 2>&1 || fail "la prueba que acaba falló"
wait_for 30 process_gone "$(cat "$work/watchdog")" || fail "el vigilante siguió tras acabar la prueba"
! grep -qF 'sin acabar' "$work/out" || fail "la prueba que acabó se dio por colgada"
