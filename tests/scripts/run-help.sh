#!/usr/bin/env bash
# scripts/run --help answers at once, before any set-up or build (its build folder stays absent),
# and describes every option that velko --help describes; an option velko would refuse is refused
# as soon, and every one it takes passes. The server's help (VELKO_SERVER_OPTIONS=--help) and
# scripts/test --help install and build nothing either: the server's is the built server's, and
# before the first build the run says there is none yet.
# Usage: run-help.sh VELKO DEVSERVER
set -euo pipefail
velko=$1 devserver=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step "scripts/run --help"
help=$(VELKO_BUILD_DIR="$work/build" "$root/scripts/run" --help)
[[ ! -e $work/build ]] || { echo "run-help: scripts/run --help empezó a compilar" >&2; exit 1; }
options=$("$velko" --help | grep -oE '^  --[a-z-]+')
[[ -n $options ]] || { echo "run-help: velko --help no lista opciones" >&2; exit 1; }
for option in $options; do
  grep -qE -- "^  $option( |$)" <<<"$help" || { echo "run-help: scripts/run --help no describe $option" >&2; exit 1; }
done

# An option velko does not take is refused at once, as velko refuses it: nothing is built, no server
# started, no device folder made. Every option velko takes passes, with its value.
refused() {
  local status=0
  VELKO_BUILD_DIR="$work/build" HOME="$work/user" XDG_DATA_HOME= VELKO_HOME= "$root/scripts/run" "$@" \
    >"$work/out" 2>"$work/err" </dev/null || status=$?
  [[ $status -eq 2 ]] || { echo "run-help: scripts/run $* salió con $status" >&2; cat "$work/err" >&2; exit 1; }
  [[ ! -e $work/build && ! -e $work/user ]] ||
    { echo "run-help: scripts/run $* compiló o hizo la carpeta del dispositivo antes de rechazar" >&2; exit 1; }
}
step "las opciones que velko rechazaría"
refused --bogus
grep -qxF 'run: opción desconocida «--bogus»' "$work/err" || { echo "run-help: no se nombró la opción rechazada" >&2; exit 1; }
"$velko" --help | grep -oE '^  --[a-z-]+( [A-Z]+)?' | grep -v -- '--help' | while read -r option value; do
  refused "$option" ${value:+valor} --bogus
  grep -qxF 'run: opción desconocida «--bogus»' "$work/err" || { echo "run-help: scripts/run no acepta $option" >&2; exit 1; }
done
refused --offline --home
grep -qxF 'run: --home necesita un valor' "$work/err" || { echo "run-help: no se dijo que --home necesita un valor" >&2; exit 1; }
refused --script --offline
grep -qxF 'run: --script necesita un valor' "$work/err" || { echo "run-help: --offline se tomó por el guion de --script" >&2; exit 1; }

# Stand-ins that note that something was installed or built.
step "las ayudas no instalan ni compilan nada"
mkdir "$work/bin"
for program in dpkg-query apt-get cmake ctest; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/ran"\nexit 1\n' "$program" "$work" >"$work/bin/$program"
  chmod +x "$work/bin/$program"
done
nothing_ran() {
  [[ ! -e $work/ran ]] || { echo "run-help: $1 instaló o compiló: $(cat "$work/ran")" >&2; exit 1; }
}

# The server's help: before the first build, the run says that only the built server gives it; once
# built, it is the built server's. scripts/test's help: at once.
status=0
PATH="$work/bin:$PATH" VELKO_BUILD_DIR="$work/build" VELKO_SERVER_OPTIONS=--help "$root/scripts/run" \
  >"$work/out" 2>"$work/err" </dev/null || status=$?
nothing_ran "la ayuda del servidor sin compilar"
[[ $status -eq 1 && ! -e $work/build ]] || { echo "run-help: la ayuda del servidor sin compilar salió con $status" >&2; exit 1; }
grep -qF "aún no está compilado en $work/build" "$work/err" || { echo "run-help: no se dijo que el servidor no está compilado" >&2; cat "$work/err" >&2; exit 1; }
mkdir -p "$work/built/tools"
ln -s "$devserver" "$work/built/tools/devserver"
PATH="$work/bin:$PATH" VELKO_BUILD_DIR="$work/built" VELKO_SERVER_OPTIONS="--port 5 --help" "$root/scripts/run" >"$work/out" </dev/null
nothing_ran "la ayuda del servidor compilado"
cmp -s "$work/out" <("$devserver" --help) || { echo "run-help: no se mostró la ayuda del servidor compilado" >&2; exit 1; }

PATH="$work/bin:$PATH" VELKO_BUILD_DIR="$work/build" "$root/scripts/test" --help >"$work/out" </dev/null
nothing_ran "scripts/test --help"
[[ ! -e $work/build ]] && grep -q '^uso: scripts/test' "$work/out" || { echo "run-help: scripts/test --help no dio su ayuda" >&2; exit 1; }
