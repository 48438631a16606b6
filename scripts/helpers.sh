# shellcheck shell=bash
# Shell helpers sourced by the scripts beside this file (not run on its own).

# Runs a command as this script's child, with this script's standard input, and waits for it; its
# exit status goes to child_status. The child hears Ctrl-C and Ctrl-\ as a program run in the
# foreground does (a child started in the background of a script would ignore them): at a terminal
# it gets them from the terminal itself, so they are not passed on, since velko ends in its own way
# on a Ctrl-C (waiting for what is on its way to the server) and at once on a second one or a
# Ctrl-\. Otherwise an interrupt or quit signal of this script is passed on to it as it came, and
# so are a hang-up and a termination (by its process id) in every case; once the child has ended the
# script exits, so that its EXIT trap runs after it.
child_pid=
child_status=0
stop_status=
run_child() {
  env --default-signal=INT,QUIT "$@" 0<&0 &
  child_pid=$!
  child_status=0
  # A signal this script traps ends the wait early: the child may still be ending.
  while :; do
    child_status=0
    wait "$child_pid" || child_status=$?
    kill -0 "$child_pid" 2>/dev/null || break
  done
  child_pid=
  [[ -z $stop_status ]] || exit "$stop_status"
}

# stop_child STATUS SIGNAL: the script ends with STATUS once its child, told SIGNAL, has ended.
stop_child() {
  stop_status=$1
  [[ -n $child_pid ]] || exit "$stop_status"
  kill -"$2" "$child_pid" 2>/dev/null || true
}

# The same for a signal a terminal sends: at a terminal the child has it already.
stop_child_from_terminal() {
  if [[ -t 0 && -n $child_pid ]]; then
    stop_status=$1
  else
    stop_child "$@"
  fi
}

trap_stop_signals() {
  trap 'stop_child_from_terminal 130 INT' INT
  trap 'stop_child_from_terminal 131 QUIT' QUIT
  trap 'stop_child 129 HUP' HUP
  trap 'stop_child 143 TERM' TERM
}

# Runs a build (COMMAND...) with its whole output in the file LOG, and shows MESSAGE on one line
# followed by how far it is, as a person counts it: its steps done of its steps (as ninja counts
# them), then, once it has one, an estimate of the time left; at its end, the time it took.
# Rewritten in place on a terminal, else a line at each tenth of the way. WEIGHTS, when it names a
# file, holds the steps the build will take (scripts/build-weights): the line then comes at once,
# and the time left goes by what the steps left weigh; else steps weigh alike. A build with nothing
# to do shows nothing. Answers the build's exit status.
run_build_showing_progress() {
  local message=$1 log=$2 weights=$3
  shift 3
  local line step=0 total=0 seconds tenth shown=-1 building= started=0 left='' took=''
  local -A weight_of=()
  local weight description planned=0 total_weight=0 done_weight=0
  # The steps and the weight done by the end of each step, and when it ended; the pace is taken
  # from the latest of them that is a pace window old (else the build's start) to now.
  local -a ended_at=() steps_at=() weight_at=()
  local anchor=0 span
  if [[ -n $weights && -s $weights ]]; then
    while IFS=$'\t' read -r weight description; do
      [[ $weight =~ ^[0-9]+$ && -n $description ]] || continue
      weight_of[$description]=$weight
      ((planned += 1, total_weight += weight))
    done <"$weights"
  fi
  if ((planned > 0)); then
    building=1 total=$planned
    show_build_line
  fi
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    # Each step as it ends: how many have ended, of how many, and the seconds since ninja started.
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\ ([0-9]+)(\.[0-9]*)?\]\ (.+)$ ]] || continue
    step=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]} seconds=${BASH_REMATCH[3]} description=${BASH_REMATCH[5]}
    # Looking whether any source was added or removed, or configuring again, is no build: every
    # start does the first. The build's time counts from there.
    if [[ $description == 'Re-checking globbed directories...' || $description == 'Re-running CMake...' ]]; then
      started=$seconds
      continue
    fi
    building=1
    # A step the plan does not name weighs as its steps do on average.
    ((planned == 0)) || ((done_weight += ${weight_of[$description]:-total_weight / planned}))
    ((${#ended_at[@]} > 0)) || ended_at=("$started") steps_at=(0) weight_at=(0)
    ended_at+=("$seconds") steps_at+=("$step") weight_at+=("$done_weight")
    while ((anchor + 1 < ${#ended_at[@]} && ended_at[anchor + 1] <= seconds - build_pace_window)); do
      ((anchor += 1))
    done
    left='' took=''
    if ((step >= total)); then
      took=$((seconds - started))
    elif ((step >= 3 && step * 20 >= total && seconds - started >= 20)); then
      # What is left goes at the recent pace: by what the steps weigh, when the plan tells.
      span=$((seconds - ended_at[anchor]))
      if ((done_weight > weight_at[anchor] && done_weight < total_weight)); then
        left=$((span * (total_weight - done_weight) / (done_weight - weight_at[anchor])))
      elif ((step > steps_at[anchor])); then
        left=$((span * (total - step) / (step - steps_at[anchor])))
      fi
    fi
    show_build_line
  done < <(NINJA_STATUS='[%f/%t %e] ' "$@" 2>&1)
  [[ -z $building || ! -t 1 ]] || printf '\n'
  wait "$!"
}

# The time left goes at the pace of the build's last minutes, not of the whole build so far: the
# load of a shared machine changes over a build of half an hour, and the pace since the start
# follows it late. Seconds.
build_pace_window=300

# The build line, in place on a terminal, else at each new tenth of the way (of
# run_build_showing_progress, whose variables it reads). At a terminal too narrow for the whole
# line the words give way first: MESSAGE's first word alone, then numbers for the words
# ("Compilando: 120/289, ~15 min"), then the numbers alone, then the steps alone; a terminal too
# narrow even for them shows an empty line. Whole parts go, never part of one: a cut number would
# read as another («~1» for «~15 min»).
show_build_line() {
  local text level
  if [[ -t 1 ]]; then
    # Within the terminal's width, or the line would no longer be rewritten in place: asked of the
    # terminal on standard output at each line, since its window may change meanwhile. (tput finds
    # no terminal here, where its input is the build's output and its own output a pipe.)
    local size columns=80
    { size=$(stty size <&3 2>/dev/null); } 3>&1 || size=
    [[ ${size#* } =~ ^[1-9][0-9]*$ ]] && columns=${size#* }
    for level in 0 1 2 3 4 5; do
      build_line_text "$level"
      ((${#text} < columns)) && break
    done
    printf '\r%s\e[K' "$text"
  elif ((total > 0 && (tenth = step * 10 / total) > shown)); then
    build_line_text 0
    printf '%s\n' "$text"
    shown=$tenth
  fi
}

# The build line's text, in text, shortened to LEVEL: 0 says it all, 1 keeps MESSAGE's first word,
# 2 puts numbers for the words, 3 leaves the numbers alone, 4 the steps alone, 5 nothing.
build_line_text() {
  local level=$1 head=$message
  ((level == 0)) || head=${message%% *}
  ((level < 3)) || head=
  if ((level >= 4)); then
    text=
    ((level > 4)) || text="$step/$total"
    return
  fi
  if ((level < 2)); then
    text="$step de $total pasos"
    [[ -z $took ]] || text+=", en $(duration_words "$took")"
    [[ -z $left ]] || text+=", $(time_left_words "$left")"
  else
    text="$step/$total"
    [[ -z $took ]] || text+=" en $(duration_words "$took")"
    [[ -z $left ]] || text+=", $(time_left_words "$left" short)"
  fi
  text=${head:+$head: }$text
}

# SECONDS as a person says a time taken: "45 s", "8 min 27 s", "1 h 5 min".
duration_words() {
  local seconds=$1
  if ((seconds < 60)); then
    echo "$seconds s"
  elif ((seconds % 60 == 0 && seconds < 3600)); then
    echo "$((seconds / 60)) min"
  elif ((seconds < 3600)); then
    echo "$((seconds / 60)) min $((seconds % 60)) s"
  else
    echo "$((seconds / 3600)) h $((seconds % 3600 / 60)) min"
  fi
}

# SECONDS still to go, as a person says an estimate: rounded, more coarsely the longer it is. With
# "short", in signs: "<1 min", "~15 min".
time_left_words() {
  local seconds=$1 form=${2:-} minutes
  minutes=$(((seconds + 30) / 60))
  ((minutes < 10)) || minutes=$(((minutes + 2) / 5 * 5))
  if ((seconds < 60)); then
    [[ $form == short ]] && echo "<1 min" || echo "queda menos de 1 min"
  elif [[ $form == short ]]; then
    echo "~$minutes min"
  elif ((minutes <= 1)); then
    echo "queda 1 min"
  else
    echo "quedan unos $minutes min"
  fi
}

# One build at a time in a build folder, since two builds in one folder undo each other's work (each
# rebuilds what the other wrote). hold_build_folder NAME FOLDER COMMAND... takes the folder's lock
# (flock on a file in it) for this script and the build it starts; while another run holds it, it
# says which (its process id and COMMAND, as that run gave them) and waits. NAME begins what it says.
# The lock goes with the last process that holds its file open, this script or a build it left
# running, however either ends: none outlives them. release_build_folder lets it go. What may leave
# something running after the build (the application, the tests) runs without it, so that no such
# process keeps the folder.
build_folder_lock=
hold_build_folder() {
  local name=$1 folder=$2
  mkdir -p "$folder"
  local file=$folder/build.lock holder pid command
  exec {build_folder_lock}>>"$file"
  if ! flock -n "$build_folder_lock"; then
    # The holder's process id and command, as it wrote them once it held the lock.
    holder=$(head -n 1 "$file" 2>/dev/null) || holder=
    pid=${holder%% *} command=${holder#* }
    if [[ ! $pid =~ ^[0-9]+$ ]]; then
      holder="otra ejecución"
    elif [[ -d /proc/$pid ]]; then
      holder="otra ejecución (proceso $pid: $command)"
    else
      holder="la compilación que dejó en marcha otra ejecución, ya terminada (proceso $pid: $command)"
    fi
    echo "$name: la carpeta de compilación $folder está en uso por $holder; se espera a que termine…" >&2
    flock "$build_folder_lock"
    echo "$name: la carpeta de compilación $folder ya está libre; se sigue" >&2
  fi
  printf '%s %s\n' "$$" "${*:3}" >"$file"
}
release_build_folder() {
  [[ -z $build_folder_lock ]] || exec {build_folder_lock}>&-
  build_folder_lock=
}

# Stops a process this script started, by its id, and reaps it.
stop_process() {
  [[ -n ${1:-} ]] || return 0
  # One that is gone already was reaped: bash may have lost its status (it ended while a trap ran),
  # and waiting for it would then wait for ever.
  kill -TERM "$1" 2>/dev/null || return 0
  wait "$1" 2>/dev/null || true
}

# Waits until the command (COMMAND...) holds, at most SECONDS; false when it did not. Every wait of
# the scripts and their tests goes through it: what is waited for is what the step means (a line
# printed, a process gone), and SECONDS a bound that only a hang reaches, since a loaded machine may
# take many times as long as an idle one.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# grep -q at the end of a pipeline (grep_all [OPTION...] PATTERN): the whole input is read before
# the answer, so that what writes into the pipe is never cut off by a match found early, which
# under pipefail fails the pipeline that found it (as soon as the writer is slower than grep).
grep_all() {
  local input
  input=$(cat)
  grep -q "$@" <<<"$input"
}

# How long a program or a server may take to start before it is taken for hung.
start_bound=120

# Whether a process (PID) has ended.
process_gone() { ! kill -0 "$1" 2>/dev/null; }

# Starts the local server (DEVSERVER [OPTION...]) with its port written to $work/port, its
# property list to $work/NetworkConfiguration.plist and its log to $work/devserver.log, and waits
# until it listens. Sets server_pid; answers false, with server_pid empty, when it did not start,
# and server_status then holds its exit status (3: the port was taken; 4: another server keeps its
# records in the same --state file), or why it was given up in $work/devserver.log. Neither
# Ctrl-C, Ctrl-\ nor a hang-up stops the server: it is stopped by its process id once the
# application has ended, which may still wait for its answers.
server_pid=
server_status=0
server_printed_or_ended() { [[ -s $work/port ]] || process_gone "$server_pid"; }
start_devserver() {
  # A port line left by an earlier server of the same folder must not pass for this one's.
  rm -f "$work/port"
  (
    trap '' INT QUIT HUP
    exec "$1" --plist "$work/NetworkConfiguration.plist" "${@:2}" </dev/null >"$work/port" 2>"$work/devserver.log"
  ) &
  server_pid=$!
  server_status=0
  # The server prints its port alone on its first line once it listens, whole and at once (one
  # write); anything else there is no server.
  if wait_for "$start_bound" server_printed_or_ended; then
    [[ $(head -n1 "$work/port") =~ ^[0-9]+$ ]] && return 0
  else
    echo "el servidor local no escuchaba tras $start_bound s: se da por colgado" >>"$work/devserver.log"
  fi
  kill -TERM "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || server_status=$?
  server_pid=
  return 1
}

# The sanitizers' settings for a run of a sanitized build: libsecret keeps a little of each item it
# loads, which LeakSanitizer would report at exit. Stacks are taken the fast way, by frame pointers
# (the slow way cost a fifth of each start of velko), and GLib has none: such a stack ends at GLib's
# allocator, so what GLib allocated is not reported here. Our own allocations still are, and
# test_secretservice takes whole stacks and names libsecret's frame alone. Writes its file in
# $work.
export_sanitizer_options() {
  printf 'leak:secret_item_new_for_dbus_path\nleak:libglib-2.0.so\n' >"$work/lsan.supp"
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"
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

# After a ctest run in the build folder BUILD that failed: the whole output of each test that
# failed, under its name, and then their names; so that why a test failed is the last thing shown,
# not a log to look for. ctest keeps both in its Testing/Temporary folder.
show_failed_tests() {
  local temporary=$1/Testing/Temporary entry name names=()
  [[ -s $temporary/LastTestsFailed.log && -f $temporary/LastTest.log ]] || return 0
  while IFS= read -r entry; do
    name=${entry#*:}
    names+=("$name")
    printf '\n=== Salida de %s (falló):\n' "$name"
    # The test's block: "N/M Test: NAME", then after "Output:" and a rule, its output up to the end mark.
    awk -v test="$name" '
      !block && index($0, " Test: ") && substr($0, index($0, " Test: ") + 7) == test { block = 1; next }
      block == 1 && $0 == "Output:" { block = 2; getline; next }
      block == 2 && $0 == "<end of output>" { exit }
      block == 2 { print }
    ' "$temporary/LastTest.log"
  done <"$temporary/LastTestsFailed.log"
  printf '\n=== Fallaron: %s (su salida, arriba; entera en %s)\n' "${names[*]}" "$temporary/LastTest.log"
}
