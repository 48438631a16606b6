#!/usr/bin/env bash
# scripts/run's build line: the whole build output goes to the log, the line shows the build's
# steps done of its steps (off a terminal, at each tenth of the way), a build with nothing to do
# shows no line, and the build's failure is the line's failure.
# Usage: run-build-progress.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/scripts/helpers.sh"

fail() {
  echo "run-build-progress: $1" >&2
  exit 1
}

# Stands for the build: ninja's status lines among other output, then the build's own status.
# Every build first looks whether a source was added or removed.
fake_build() {
  echo "-- Configuring done"
  echo "[0/2] Re-checking globbed directories..."
  for step in $(seq 20); do
    echo "[$step/20] Building CXX object src/file$step.cpp.o"
  done
  echo "ninja: build stopped: subcommand failed." >&2
  return "$1"
}

step "una compilación que funciona"
out=$(run_build_showing_progress "Compilando…" "$work/log" fake_build 0) || fail "una compilación que funciona se dio por fallida"
[[ $out == "Compilando… 1/20 2/20 4/20 6/20 8/20 10/20 12/20 14/20 16/20 18/20 20/20" ]] || fail "la línea mostró «$out»"
[[ $(wc -l <"$work/log") -eq 23 ]] || fail "el registro no tiene toda la salida de la compilación"
grep -qxF '[7/20] Building CXX object src/file7.cpp.o' "$work/log" || fail "el registro no tiene los pasos"
grep -qxF 'ninja: build stopped: subcommand failed.' "$work/log" || fail "el registro no tiene la salida de errores"

step "una compilación que falla"
status=0
run_build_showing_progress "Compilando…" "$work/log" fake_build 3 >/dev/null || status=$?
[[ $status -eq 3 ]] || fail "una compilación fallida salió con $status"

# Nothing to build: the look at the sources is no build, and no line is shown.
up_to_date() {
  echo "-- Configuring done"
  echo "[0/2] Re-checking globbed directories..."
  echo "ninja: no work to do."
}
step "nada que compilar"
: >"$work/log"
out=$(run_build_showing_progress "Compilando…" "$work/log" up_to_date) || fail "una compilación sin nada que hacer se dio por fallida"
[[ -z $out ]] || fail "sin nada que compilar se mostró «$out»"
grep -qxF 'ninja: no work to do.' "$work/log" || fail "el registro no tiene la salida de una compilación sin nada que hacer"
