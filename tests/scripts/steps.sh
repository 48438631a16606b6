# shellcheck shell=bash
# Sourced by every script test, first: `step TEXT` names on the test's output the step that starts,
# with the seconds the test has run, so that a test that fails or hangs shows where it was.
#
# Under CTest (VELKO_TEST_TIMEOUT, the test's time-out in seconds) the test also ends itself before
# CTest would kill it, whose kill shows nothing of where the test was nor stops what it started: at
# its own bound (the time-out less a tenth, at least 10 s) its children are told to end (TERM, then
# KILL if they still run 10 s later), and the test then fails by its own `fail` (which shows what the
# test's programs printed so far) naming the step it was at; its EXIT trap stops the rest.

step_number=0
step_text=
step() {
  step_number=$((step_number + 1))
  step_text=$1
  printf '== paso %d, a los %d s: %s\n' "$step_number" "$SECONDS" "$1"
}

step_bound_reached() {
  local message="sin acabar a los $SECONDS s, cerca de su límite de ${VELKO_TEST_TIMEOUT} s"
  if ((step_number > 0)); then
    message+=", en el paso $step_number ($step_text)"
  else
    message+=", antes de su primer paso"
  fi
  if declare -F fail >/dev/null; then
    fail "$message"
  fi
  echo "$(basename "$0" .sh): $message" >&2
  exit 1
}

# The watchdog: a child that waits for the bound as long as this script is its parent, so that it
# never outlives the script nor signals a process that took the script's id after it.
step_watchdog() {
  local test_pid=$$ bound=$1 me=$BASHPID
  child_of_test() {
    local key value
    while read -r key value; do
      [[ $key != PPid: ]] || { [[ $value == "$test_pid" ]]; return; }
    done <"/proc/$me/status"
    return 1
  }
  # The script's children but this one, by their parent's id.
  test_children() { pgrep -P "$test_pid" | grep -vx "$me" || true; }
  local deadline=$((SECONDS + bound))
  while ((SECONDS < deadline)); do
    sleep 1
    child_of_test || exit 0
  done
  kill -USR1 "$test_pid" 2>/dev/null || exit 0
  local children=()
  mapfile -t children < <(test_children)
  ((${#children[@]} == 0)) || kill -TERM "${children[@]}" 2>/dev/null || true
  local grace=$((SECONDS + 10))
  while ((SECONDS < grace)); do
    sleep 1
    child_of_test || exit 0
  done
  mapfile -t children < <(test_children)
  ((${#children[@]} == 0)) || kill -KILL "${children[@]}" 2>/dev/null || true
}

if [[ ${VELKO_TEST_TIMEOUT:-} =~ ^[0-9]+$ ]] && ((VELKO_TEST_TIMEOUT > 0)); then
  trap step_bound_reached USR1
  step_margin=$((VELKO_TEST_TIMEOUT / 10 > 10 ? VELKO_TEST_TIMEOUT / 10 : 10))
  step_watchdog $((VELKO_TEST_TIMEOUT > step_margin ? VELKO_TEST_TIMEOUT - step_margin : 1)) </dev/null >/dev/null 2>&1 &
  # shellcheck disable=SC2034 # read by the test of this helper
  step_watchdog_pid=$!
fi
