#!/usr/bin/env bash
# scripts/run's first line comes at once, before it looks for packages, builds or starts anything,
# and says what it is about to do: the first time, that it compiles velko and the local server
# (minutes); later, only what changed.
# Usage: run-first-line.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "run-first-line: $1" >&2
  cat "$work/out" "$work/err" >&2 2>/dev/null || true
  exit 1
}

# Stand-ins: the package query notes whether the run had said anything by then, and finds every
# package installed; an installation and the build's configuration fail, so that nothing is
# installed, built or started.
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<EOF
#!/bin/sh
if [ -s "$work/out" ]; then echo dicho >>"$work/order"; else echo callado >>"$work/order"; fi
exec "$root/tests/scripts/installed/dpkg-query" "\$@"
EOF
for program in cmake apt-get sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/order"\nexit 1\n' "$program" "$work" >"$work/bin/$program"
done
chmod +x "$work/bin/"*

# first_line BUILD LINE: scripts/run on the build folder BUILD says LINE first, before the packages.
first_line() {
  local status=0
  : >"$work/order"
  PATH="$work/bin:$PATH" VELKO_BUILD_DIR=$1 HOME="$work/user" "$root/scripts/run" --home "$work/device" \
    </dev/null >"$work/out" 2>"$work/err" || status=$?
  ! grep -q '^apt-get\|^sudo' "$work/order" || fail "scripts/run instaló paquetes que había"
  [[ $status -eq 1 ]] && grep -qF 'run: la compilación falló' "$work/err" || fail "scripts/run no se detuvo en la compilación ($status)"
  [[ $(head -n 1 "$work/order") == dicho ]] || fail "scripts/run buscó los paquetes antes de decir nada"
  [[ $(head -n 1 "$work/out") == "$2" ]] || fail "la primera línea no fue «$2»"
}
step "la primera ejecución lo dice antes de buscar los paquetes"
first_line "$work/build" "Primera ejecución: se instalan los paquetes que falten, se compilan velko y el servidor local (minutos) y se arrancan…"
step "con velko y el servidor ya compilados, dice solo lo que cambie"
mkdir -p "$work/built/src/main" "$work/built/tools"
printf '#!/bin/sh\n' | tee "$work/built/src/main/velko" >"$work/built/tools/devserver"
chmod +x "$work/built/src/main/velko" "$work/built/tools/devserver"
first_line "$work/built" "Se instalan los paquetes que falten, se compila lo que haya cambiado y se arrancan el servidor local y velko…"
