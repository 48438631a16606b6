#!/usr/bin/env bash
# CI's run (.ci/run) compiles every header alone, in a build of its own configuration; a developer's
# scripts/test leaves that out of the build, unless VELKO_HEADERS_ALONE asks for it. The build's
# configuration is a stand-in that notes its options and fails, so that nothing is built.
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
