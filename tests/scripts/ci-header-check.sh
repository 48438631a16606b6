#!/usr/bin/env bash
# CI's run (.ci/run) compiles every header alone, in a build of its own configuration; a developer's
# scripts/test leaves that out of the build, unless VELKO_HEADERS_ALONE asks for it. The scripts'
# configuration is a stand-in that notes its options and fails, so that nothing is built. The build
# honours the option: a tree configured with it builds the three header targets with everything
# else, one configured without it leaves them to every_header_alone (two configurations, nothing
# compiled).
# Usage: ci-header-check.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "ci-header-check: $1" >&2
  cat "$work/out" "$work/configured" >&2 2>/dev/null || true
  exit 1
}

mkdir "$work/bin"
cat >"$work/bin/cmake" <<STAND_IN
#!/bin/sh
printf '%s\n' "\$@" >"$work/configured"
exit 1
STAND_IN
chmod +x "$work/bin/cmake"

# configured_with RUN... : the run configures the build with the option VELKO_HEADERS_ALONE as the
# last argument says (ON or OFF).
configured_with() {
  local value=${*: -1}
  rm -f "$work/configured"
  PATH="$work/bin:$root/tests/scripts/installed:$PATH" VELKO_BUILD_DIR="$work/build" HOME="$work/user" \
    "${@:1:$#-1}" </dev/null >"$work/out" 2>&1 && fail "${*:1:$#-1} no se detuvo en la configuración"
  [[ -s $work/configured ]] || fail "${*:1:$#-1} no configuró la compilación"
  grep -qxF -- "-DVELKO_HEADERS_ALONE=$value" "$work/configured" ||
    fail "${*:1:$#-1} no configuró la compilación con VELKO_HEADERS_ALONE=$value"
}

step "CI compila cada cabecera sola"
configured_with "$root/.ci/run" ON
step "scripts/test la deja fuera"
configured_with env -u VELKO_HEADERS_ALONE "$root/scripts/test" OFF

step "la compilación hace caso de la opción"
rm -f "$work/out" "$work/configured"
# Both trees at once, by the real cmake; what a build makes is what its «all» holds.
real_cmake=$(command -v cmake) || fail "no hay cmake"
for value in ON OFF; do
  "$real_cmake" -S "$root" -B "$work/tree-$value" -G Ninja -DVELKO_HEADERS_ALONE=$value -DVELKO_BENCH=OFF \
    >"$work/configure-$value.log" 2>&1 &
done
wait -n && wait -n || fail "no se pudo configurar un árbol: $(cat "$work"/configure-*.log)"
header_targets() { # TREE TARGET: the header targets TARGET builds
  ninja -C "$work/tree-$1" -t query "$2" | grep -xE ' +(test_|other_)?headers_alone' | tr -d ' ' | sort | paste -sd' '
}
every="headers_alone other_headers_alone test_headers_alone"
[[ $(header_targets ON all) == "$every" ]] || fail "con VELKO_HEADERS_ALONE=ON la compilación no compila cada cabecera sola"
[[ -z $(header_targets OFF all) ]] || fail "con VELKO_HEADERS_ALONE=OFF la compilación compila cada cabecera sola"
[[ $(header_targets OFF every_header_alone) == "$every" ]] || fail "sin la opción, every_header_alone no compila cada cabecera sola"
