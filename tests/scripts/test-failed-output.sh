#!/usr/bin/env bash
# After a ctest run that failed, scripts/test shows the whole output of each failed test under its
# name, the reason a test gives first included however long its output, and then the names, last;
# nothing of a test that passed, not even of one whose name begins like a failed one's.
# Usage: test-failed-output.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/scripts/helpers.sh"

fail() {
  echo "test-failed-output: $1" >&2
  cat "$work/shown" >&2 || true
  exit 1
}

step "ctest con una prueba que falla"
mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.20)
project(failing NONE)
enable_testing()
add_test(NAME falla COMMAND sh -c "echo 'falla: el motivo'; seq 3000; exit 1")
add_test(NAME falla_no COMMAND sh -c "echo 'no debe verse'")
PROJECT
cmake -S "$work/project" -B "$work/build" >/dev/null
status=0
(cd "$work/build" && ctest >/dev/null 2>&1) || status=$?
((status != 0)) || fail "la prueba que falla no falló"

step "la salida de las pruebas que fallaron"
show_failed_tests "$work/build" >"$work/shown"
sed -n '/^=== Salida de falla /,/^=== /p' "$work/shown" | grep_all -xF 'falla: el motivo' || fail "no se mostró el motivo bajo el nombre de la prueba"
grep -qxF 3000 "$work/shown" || fail "no se mostró la salida entera"
! grep -qF 'no debe verse' "$work/shown" || fail "se mostró la salida de una prueba que pasó"
[[ $(tail -n1 "$work/shown") == '=== Fallaron: falla '* ]] || fail "la última línea no nombra la prueba que falló"
