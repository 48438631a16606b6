#!/usr/bin/env bash
# scripts/run's build line: the whole build output goes to the log, the line shows the build's
# steps done of its steps (off a terminal at each tenth of the way; at one on one row, its words
# shortened first where the terminal is narrow), then an estimate of the time left as a person says
# it, at the recent pace and by what the steps left weigh when the plan says so, and at its end the
# time it took; a build with nothing to do shows no line, and the build's failure is the line's
# failure. What a step weighs (scripts/build-weights) follows the project headers its source reads.
# Usage: run-build-progress.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
work=$(mktemp -d)
trap 'tmux -S "$work/tmux" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
source "$root/scripts/helpers.sh"

fail() {
  echo "run-build-progress: $1" >&2
  exit 1
}

# Stands for the build: ninja's status lines (steps ended, of all, seconds since it started) among
# other output, then the build's own status. Every build first looks whether a source was added or
# removed. Step N ends at the seconds of the Nth word of $step_ends, of as many steps as it has words
# (or $step_total); with $step_first, the first word is that step's (the steps before it are not
# shown, as those of a build seen from the middle on).
step_ends=$(seq 6 6 120)
step_total=
step_first=
fake_build() {
  echo "-- Configuring done"
  echo "[0/2 0.100] Re-checking globbed directories..."
  local step=$((${step_first:-1} - 1)) seconds total=${step_total:-$(wc -w <<<"$step_ends")}
  for seconds in $step_ends; do
    step=$((step + 1))
    echo "[$step/$total $seconds.500] Building CXX object src/file$step.cpp.o"
  done
  echo "ninja: build stopped: subcommand failed." >&2
  return "$1"
}

# The build (fake_build, its steps ending at $step_ends) shows, with the plan WEIGHTS ("" for
# none), the lines EXPECTED; WHAT names the case in what fails.
shows_lines() {
  local what=$1 weights=$2 expected=$3 out
  out=$(run_build_showing_progress "Compilando" "$work/log" "$weights" fake_build 0) || fail "$what se dio por fallida"
  [[ $out == "$expected" ]] || fail "$what, la línea mostró:
$out"
}

step "una compilación que funciona"
# Steps that weigh alike, one every 6 s: the time left goes by the steps left, once a twentieth of
# them and 20 s are behind.
expected="Compilando: 1 de 20 pasos
Compilando: 2 de 20 pasos
Compilando: 4 de 20 pasos, quedan unos 2 min
Compilando: 6 de 20 pasos, queda 1 min
Compilando: 8 de 20 pasos, queda 1 min
Compilando: 10 de 20 pasos, queda 1 min
Compilando: 12 de 20 pasos, queda menos de 1 min
Compilando: 14 de 20 pasos, queda menos de 1 min
Compilando: 16 de 20 pasos, queda menos de 1 min
Compilando: 18 de 20 pasos, queda menos de 1 min
Compilando: 20 de 20 pasos, en 2 min"
shows_lines "una compilación que funciona" "" "$expected"
[[ $(wc -l <"$work/log") -eq 23 ]] || fail "el registro no tiene toda la salida de la compilación"
grep -qxF '[7/20 42.500] Building CXX object src/file7.cpp.o' "$work/log" || fail "el registro no tiene los pasos"
grep -qxF 'ninja: build stopped: subcommand failed.' "$work/log" || fail "el registro no tiene la salida de errores"

# At a terminal the line is rewritten in place, on one row: where the whole line does not fit, the
# message comes down to its first word, then numbers stand for the words, then the numbers stand
# alone, then the steps alone, and a terminal narrower still shows an empty row; nothing is ever
# cut (it once kept the message and cut the count: at 40 columns a first build read «Compilando
# velko y el servidor local: 9» for minutes; then at 12 columns «123/289, ~1» for «~15 min»). A
# build that stops at its 123rd step of 289, 12 min 18 s in at 6 s a step (the last ten shown),
# leaves its last line on the first row.
step "en un terminal estrecho, los pasos y el tiempo que queda en una fila"
cat >"$work/narrow.sh" <<END
source "$root/scripts/helpers.sh"
step_ends="$(seq 684 6 738)" step_total=289 step_first=114
$(declare -f fake_build)
run_build_showing_progress "Compilando velko y el servidor local" "$work/narrow.log" "" fake_build 1 || true
echo "fin"
sleep 600
END
widths="80 Compilando velko y el servidor local: 123 de 289 pasos, quedan unos 15 min
49 Compilando: 123 de 289 pasos, quedan unos 15 min
48 Compilando: 123/289, ~15 min
29 Compilando: 123/289, ~15 min
28 123/289, ~15 min
17 123/289, ~15 min
16 123/289
12 123/289
8 123/289
7
2"
# One terminal a width, all at once.
while read -r columns row; do
  tmux -S "$work/tmux" new-session -d -s "w$columns" -x "$columns" -y 10 "bash $work/narrow.sh"
done <<<"$widths"
# Its lines, rows joined where they wrap («fin» takes two rows at 2 columns), without the blanks
# that joining keeps at their ends.
window() { tmux -S "$work/tmux" capture-pane -p -J -t "w$columns" -S - | sed 's/ *$//'; }
ended() { window | grep_all -xF "fin"; }
while read -r columns row; do
  wait_for 90 ended || fail "la compilación no terminó en un terminal de $columns columnas:
$(window)"
  [[ $(window | sed -n 1p) == "$row" && $(window | sed -n 2p) == fin ]] ||
    fail "a $columns columnas la línea no fue «$row», entera, en una fila:
$(window)"
done <<<"$widths"
tmux -S "$work/tmux" kill-server

step "una compilación que falla"
status=0
run_build_showing_progress "Compilando" "$work/log" "" fake_build 3 >/dev/null || status=$?
[[ $status -eq 3 ]] || fail "una compilación fallida salió con $status"

step "una compilación con su plan"
# The plan: ten light steps, then ten that weigh three times as much and take three times as long.
# The line comes before the first step ends, and the time left is what the heavy steps will take.
for n in $(seq 20); do
  printf '%s\tBuilding CXX object src/file%s.cpp.o\n' $((n <= 10 ? 1 : 3)) "$n"
done >"$work/weights"
step_ends="$(seq 10 10 100) $(seq 130 30 400)"
expected="Compilando: 0 de 20 pasos
Compilando: 2 de 20 pasos
Compilando: 4 de 20 pasos, quedan unos 6 min
Compilando: 6 de 20 pasos, quedan unos 6 min
Compilando: 8 de 20 pasos, quedan unos 5 min
Compilando: 10 de 20 pasos, quedan unos 5 min
Compilando: 12 de 20 pasos, quedan unos 4 min
Compilando: 14 de 20 pasos, quedan unos 3 min
Compilando: 16 de 20 pasos, quedan unos 2 min
Compilando: 18 de 20 pasos, queda 1 min
Compilando: 20 de 20 pasos, en 6 min 40 s"
shows_lines "una compilación con su plan" "$work/weights" "$expected"

step "el tiempo que queda va al ritmo de los últimos cinco minutos"
# Twenty steps of 3 s, ten of 30 s (a stretch of heavy sources), then seventy of 2 s, with the
# window the scripts use. At step 30 the last five minutes hold the ten slow steps alone: 35 min,
# where the whole build's pace says 15, and so does a window of six minutes. At step 50 they hold
# the last slow steps and the quick ones after them: 9 min, where four minutes say 8 and the whole
# build 7; at step 60, 5 min, where five and a half minutes say 6. A window shorter than 4 min 41 s
# or longer than five minutes, the whole build's included, shows another line.
step_ends="$(seq 3 3 60) $(seq 90 30 360) $(seq 362 2 500)"
expected="Compilando: 1 de 100 pasos
Compilando: 10 de 100 pasos, quedan unos 5 min
Compilando: 20 de 100 pasos, quedan unos 4 min
Compilando: 30 de 100 pasos, quedan unos 35 min
Compilando: 40 de 100 pasos, quedan unos 15 min
Compilando: 50 de 100 pasos, quedan unos 9 min
Compilando: 60 de 100 pasos, quedan unos 5 min
Compilando: 70 de 100 pasos, quedan unos 3 min
Compilando: 80 de 100 pasos, quedan unos 2 min
Compilando: 90 de 100 pasos, queda menos de 1 min
Compilando: 100 de 100 pasos, en 8 min 20 s"
shows_lines "una compilación de ritmo desigual, con la ventana de los scripts" "" "$expected"

step "una compilación cuyo ritmo cambia"
# The time left goes at the pace of the last minutes (here the last one), not of the whole build:
# forty steps of 3 s, then sixty of 12 s (the machine got busy), or the other way round. Once the
# new pace has held for a minute, the time left is what the steps left take at it; at the pace of
# the whole build it was 4, 4, 3, 3 and 1 min, or 6, 4, 3 and 1.
build_pace_window=60
step_ends="$(seq 3 3 120) $(seq 132 12 840)"
expected="Compilando: 1 de 100 pasos
Compilando: 10 de 100 pasos, quedan unos 5 min
Compilando: 20 de 100 pasos, quedan unos 4 min
Compilando: 30 de 100 pasos, quedan unos 4 min
Compilando: 40 de 100 pasos, quedan unos 3 min
Compilando: 50 de 100 pasos, quedan unos 10 min
Compilando: 60 de 100 pasos, quedan unos 8 min
Compilando: 70 de 100 pasos, quedan unos 6 min
Compilando: 80 de 100 pasos, quedan unos 4 min
Compilando: 90 de 100 pasos, quedan unos 2 min
Compilando: 100 de 100 pasos, en 14 min"
shows_lines "una compilación más lenta" "" "$expected"
step_ends="$(seq 12 12 480) $(seq 483 3 660)"
expected="Compilando: 1 de 100 pasos
Compilando: 10 de 100 pasos, quedan unos 20 min
Compilando: 20 de 100 pasos, quedan unos 15 min
Compilando: 30 de 100 pasos, quedan unos 15 min
Compilando: 40 de 100 pasos, quedan unos 10 min
Compilando: 50 de 100 pasos, quedan unos 4 min
Compilando: 60 de 100 pasos, quedan unos 2 min
Compilando: 70 de 100 pasos, quedan unos 2 min
Compilando: 80 de 100 pasos, queda 1 min
Compilando: 90 de 100 pasos, queda menos de 1 min
Compilando: 100 de 100 pasos, en 11 min"
shows_lines "una compilación más rápida" "" "$expected"

# Nothing to build: the look at the sources is no build, and no line is shown.
up_to_date() {
  echo "-- Configuring done"
  echo "[0/2 0.050] Re-checking globbed directories..."
  echo "ninja: no work to do."
}
step "nada que compilar"
: >"$work/log"
: >"$work/empty-plan"
out=$(run_build_showing_progress "Compilando" "$work/log" "$work/empty-plan" up_to_date) || fail "una compilación sin nada que hacer se dio por fallida"
[[ -z $out ]] || fail "sin nada que compilar se mostró «$out»"
grep -qxF 'ninja: no work to do.' "$work/log" || fail "el registro no tiene la salida de una compilación sin nada que hacer"

step "el peso de cada paso"
# What a step weighs: a compile, 100 and the kilobytes of its source and of the project headers it
# reads, through each other too (each once, whatever loops); an archive 20; a link 200.
mkdir -p "$work/tree/src/kit"
{ echo '#include "kit/x.h"'; head -c 2000 /dev/zero | tr '\0' ' '; } >"$work/tree/src/a.cpp"
{ echo '#include "y.h"'; echo '#include <vector>'; head -c 3000 /dev/zero | tr '\0' ' '; } >"$work/tree/src/kit/x.h"
{ echo '#include "x.h"'; head -c 4000 /dev/zero | tr '\0' ' '; } >"$work/tree/src/kit/y.h"
weights=$(printf '%s\n' '[1/3] Building CXX object CMakeFiles/a.dir/src/a.cpp.o' '[2/3] Linking CXX static library liba.a' \
  '[3/3] Linking CXX executable src/a' | "$root/scripts/build-weights" "$work/tree")
[[ $weights == $'109\tBuilding CXX object CMakeFiles/a.dir/src/a.cpp.o\n20\tLinking CXX static library liba.a\n200\tLinking CXX executable src/a' ]] ||
  fail "los pesos fueron:
$weights"
