#!/usr/bin/env bash
# One build at a time in a build folder: while a scripts/test builds there, a second scripts/run,
# scripts/test or scripts/fuzz on that folder says it waits, naming the run that holds it (process
# id and command), and builds only once the first has ended. A build left running by a run that was
# killed still holds the folder; a run killed with its build leaves no lock behind.
# The build is a stand-in for cmake that waits until the test lets it end, the packages are taken as
# installed, and ctest is a stand-in: nothing is built or installed. What a run does after its build
# (start the server, run the fuzz targets) fails here, since nothing was built: only the order of the
# builds and what the runs say are looked at.
# Usage: build-folder-lock.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
source "$root/scripts/helpers.sh"
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in ${pids[@]+"${pids[@]}"}; do
    stop_process "$pid"
  done
  # A stand-in build still waiting is let go, so that nothing the test started outlives it.
  [[ ! -p $work/release ]] || release
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "build-folder-lock: $1" >&2
  for out in "$work"/*.out; do
    [[ -f $out ]] && { echo "--- $out" >&2; cat "$out" >&2; }
  done
  echo "--- log" >&2
  cat "$work/log" >&2 || true
  exit 1
}

mkdir "$work/bin"
# A build notes when it starts and ends, with its process id, under the run's tag; with HOLD it waits
# for a line on the pipe $HOLD (bounded against a hang) and runs no child while it waits, so that it
# alone holds what it inherited.
cat >"$work/bin/cmake" <<'STAND_IN'
#!/usr/bin/env bash
[[ $1 == --build ]] || { echo "$TAG configure" >>"$LOG"; exit 0; }
[[ -z ${HOLD:-} ]] || exec 3<>"$HOLD"
echo "$TAG build $$" >>"$LOG"
[[ -z ${HOLD:-} ]] || read -r -t 300 -u 3 || exit 1
echo "$TAG built" >>"$LOG"
STAND_IN
cat >"$work/bin/ctest" <<'STAND_IN'
#!/bin/sh
echo "$TAG tests" >>"$LOG"
STAND_IN
chmod +x "$work/bin/"*
mkfifo "$work/release"
: >"$work/log"
build=$work/build

# Starts a run (TAG, then the script and its arguments) on the build folder, in the background.
start() {
  local tag=$1
  shift
  PATH="$work/bin:$root/tests/scripts/installed:$PATH" LOG="$work/log" TAG=$tag VELKO_BUILD_DIR="$build" VELKO_FUZZ_DIR="$build" HOME="$work/user" \
    "$@" >"$work/$tag.out" 2>&1 </dev/null &
  run_pid=$!
  pids+=("$run_pid")
}
# The run (TAG) has started its build.
building() { grep -q "^$1 build " "$work/log"; }
said() { grep -qF -- "$2" "$work/$1.out"; }
waits() { said "$1" "se espera a que termine"; }
# Starts a scripts/test (TAG) whose build holds the folder until released.
start_holder() {
  HOLD="$work/release" start "$1" "$root/scripts/test" -R ninguna
  holder_pid=$run_pid
  wait_for "$start_bound" building "$1" || fail "la compilación de $1 no empezó"
}
# Lets a waiting stand-in build end; opened both ways, the pipe never blocks the test.
release() { echo go 1<>"$work/release"; }
# The line of the log where TAG's first entry is, or where TAG's build ended.
line_of() { grep -n "^$1 " "$work/log" | head -n 1 | cut -d: -f1; }
line_built() { grep -n "^$1 built$" "$work/log" | cut -d: -f1; }

for waiter in run test fuzz; do
  holder=holder-$waiter
  step "scripts/$waiter espera a la compilación de otra ejecución"
  start_holder "$holder"
  case $waiter in
    run) start "$waiter" "$root/scripts/run" --home "$work/device" ;;
    test) start "$waiter" "$root/scripts/test" -R ninguna ;;
    fuzz) start "$waiter" "$root/scripts/fuzz" 1 url ;;
  esac
  waiter_pid=$run_pid
  wait_for "$start_bound" waits "$waiter" || fail "scripts/$waiter no dijo que espera"
  said "$waiter" "en uso por otra ejecución (proceso $holder_pid: scripts/test -R ninguna)" ||
    fail "scripts/$waiter no nombró la ejecución que tiene la carpeta"
  ! grep -q "^$waiter " "$work/log" || fail "scripts/$waiter compiló mientras otra ejecución compilaba"
  release
  status=0
  wait "$holder_pid" || status=$?
  ((status == 0)) || fail "la ejecución que tenía la carpeta salió con $status"
  status=0
  wait "$waiter_pid" || status=$?
  [[ $waiter != test ]] || ((status == 0)) || fail "scripts/test salió con $status tras esperar"
  building "$waiter" || fail "scripts/$waiter no compiló tras esperar"
  (($(line_built "$holder") < $(line_of "$waiter"))) || fail "scripts/$waiter compiló antes de que acabara la otra compilación"
  said "$waiter" "ya está libre; se sigue" || fail "scripts/$waiter no dijo que sigue"
done

# Killed, a run leaves its build running, which still holds the folder: the next run waits for it,
# saying whose it was.
step "una compilación que dejó una ejecución matada"
start_holder orphan
kill -KILL "$holder_pid"
wait "$holder_pid" 2>/dev/null || true
start after-orphan "$root/scripts/test" -R ninguna
waiter_pid=$run_pid
wait_for "$start_bound" waits after-orphan || fail "no se esperó a la compilación que dejó una ejecución terminada"
said after-orphan "ya terminada (proceso $holder_pid: scripts/test -R ninguna)" ||
  fail "no se dijo de qué ejecución terminada es la compilación"
release
wait "$waiter_pid" || fail "la ejecución que esperó a la compilación huérfana falló"

# Killed with its build, a run leaves no lock: the folder is free, and the next run does not wait.
step "una ejecución matada con su compilación no deja la carpeta cerrada"
start_holder killed
build_pid=$(sed -n 's/^killed build //p' "$work/log")
kill -KILL "$holder_pid" "$build_pid"
wait "$holder_pid" 2>/dev/null || true
lock_free() { flock -n "$build/build.lock" true; }
wait_for "$start_bound" lock_free || fail "la carpeta sigue cerrada tras matar la ejecución y su compilación"
start after-kill "$root/scripts/test" -R ninguna
wait "$run_pid" || fail "la ejecución tras la muerte de la otra falló"
! waits after-kill || fail "se esperó a una ejecución muerta"
