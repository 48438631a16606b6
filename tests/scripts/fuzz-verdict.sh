#!/usr/bin/env bash
# scripts/fuzz ends with its verdict also when the build of the targets fails before any runs: the
# build (a stand-in for cmake that fails, with the packages taken as installed) is the last step
# that speaks, then «FALLO: …», and the status is not 0. The target it builds is said first.
# Usage: fuzz-verdict.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "fuzz-verdict: $1" >&2
  cat "$work/out" >&2 || true
  exit 1
}

mkdir "$work/bin"
cat >"$work/bin/cmake" <<'STAND_IN'
#!/bin/sh
[ "$1" = --build ] || exit 0
echo "error de compilación simulado"
exit 1
STAND_IN
chmod +x "$work/bin/cmake"

step "scripts/fuzz con una compilación que falla"
status=0
PATH="$work/bin:$root/tests/scripts/installed:$PATH" VELKO_FUZZ_DIR="$work/fuzz" "$root/scripts/fuzz" 1 url >"$work/out" 2>&1 || status=$?
((status != 0)) || fail "una compilación fallida terminó con estado 0"
grep -qxF 'error de compilación simulado' "$work/out" || fail "no se mostró la salida de la compilación"
grep -qxF 'Fuzzing: compilando url (1 de 1)' "$work/out" || fail "no se dijo qué objetivo se compilaba"
[[ $(tail -n1 "$work/out") == FALLO:* ]] || fail "la última línea no dice FALLO:"
