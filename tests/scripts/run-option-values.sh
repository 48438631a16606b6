#!/usr/bin/env bash
# An option value velko refuses (empty, a script or a network configuration it cannot read or that
# is no regular file, a device folder that is a file or a link that leads nowhere) is refused by
# scripts/run at once, before it installs or builds anything, with velko's line (run: in place of
# velko:) and velko's exit status; velko itself refuses each, showing nothing and waiting for
# nothing.
# Usage: run-option-values.sh VELKO
set -euo pipefail
velko=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
source "$root/scripts/helpers.sh"
export_sanitizer_options
export HOME=$work/user VELKO_RESOURCES=$root/resources
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR VELKO_HOME XDG_DATA_HOME
mkdir -m 700 "$work/user"

fail() {
  echo "run-option-values: $1" >&2
  cat "$work/err" >&2 2>/dev/null || true
  exit 1
}

# Stand-ins that note that something was installed or built.
mkdir "$work/bin"
for program in dpkg-query apt-get sudo cmake ninja; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/ran"\nexit 1\n' "$program" "$work" >"$work/bin/$program"
  chmod +x "$work/bin/$program"
done

# refused STATUS LINE ARGUMENT...: velko, given the arguments after a device folder of its own, ends
# with STATUS and LINE first on standard error, having shown nothing; scripts/run, given the same,
# says the same line as its first, ends with the same status, and installs, builds and makes nothing.
case_number=0
refused() {
  local expected=$1 line=$2 status=0
  shift 2
  case_number=$((case_number + 1))
  local device=$work/device-$case_number
  # Bounded: a velko that waits for ever (on a named pipe) fails here instead of hanging the test.
  timeout -k 10 120 "$velko" --home "$device" "$@" </dev/null >"$work/out" 2>"$work/err" || status=$?
  [[ $status -eq $expected ]] || fail "velko $*: salió con $status en lugar de $expected"
  [[ $(head -n 1 "$work/err") == "velko: $line" ]] || fail "velko $*: la primera línea no fue «velko: $line»"
  [[ ! -s $work/out ]] || fail "velko $*: mostró algo: $(head -n 3 "$work/out")"
  rm -rf "$device"

  status=0
  PATH="$work/bin:$PATH" VELKO_BUILD_DIR="$work/build" "$root/scripts/run" --home "$device" "$@" \
    </dev/null >"$work/out" 2>"$work/err" || status=$?
  [[ $status -eq $expected ]] || fail "scripts/run $*: salió con $status en lugar de $expected"
  [[ $(head -n 1 "$work/err") == "run: $line" ]] || fail "scripts/run $*: la primera línea no fue «run: $line»"
  [[ ! -s $work/out ]] || fail "scripts/run $*: dijo algo antes de rechazar: $(head -n 3 "$work/out")"
  [[ ! -e $work/ran && ! -e $work/build && ! -e $device ]] ||
    fail "scripts/run $*: instaló, compiló o hizo la carpeta del dispositivo antes de rechazar: $(cat "$work/ran" 2>/dev/null)"
}

step "un valor vacío"
refused 2 "el valor de --home está vacío" --home ""
refused 2 "el valor de --script está vacío" --script "" --offline
refused 2 "el valor de --config está vacío" --offline --config ""

step "un guion que no se puede leer"
touch "$work/file"
refused 2 "no se puede leer el guion $work/nada.velko: no existe" --script "$work/nada.velko"
refused 2 "no se puede leer el guion $work: es una carpeta" --script "$work"
refused 2 "no se puede leer el guion $work/file/x.velko: error de lectura en el dispositivo (Not a directory)" \
  --script "$work/file/x.velko"
ln -s loop "$work/loop"
# The last of an option counts: the script before it is not read.
refused 2 "no se puede leer el guion $work/loop: no es un fichero normal" --script "$work/file" --script "$work/loop"
if [[ $(id -u) -ne 0 ]]; then
  # Permissions bind every user but root.
  printf 'quit\n' >"$work/secret.velko"
  chmod 000 "$work/secret.velko"
  refused 2 "no se puede leer el guion $work/secret.velko: sin permiso de lectura" --script "$work/secret.velko"
fi

step "una carpeta del dispositivo que es un fichero"
refused 1 "no se puede usar la carpeta del dispositivo $work/file: es un fichero, no una carpeta" --home "$work/file"
refused 1 "no se puede usar la carpeta del dispositivo $work/file/dentro: una de las carpetas de su ruta es un fichero" \
  --home "$work/file/dentro"
# Before the network configuration, as velko looks at them.
refused 1 "no se puede usar la carpeta del dispositivo $work/file: es un fichero, no una carpeta" \
  --config "$work/nada.plist" --home "$work/file"
ln -s nada "$work/roto"
refused 1 "no se puede usar la carpeta del dispositivo $work/roto: es un enlace a nada, que no existe" --home "$work/roto"
refused 1 "no se puede usar la carpeta del dispositivo $work/roto/dentro: una de las carpetas de su ruta, $work/roto, es un enlace a nada, que no existe" \
  --home "$work/roto/dentro"

step "una configuración de red que no se puede leer"
refused 1 "no se puede usar la configuración de red $work/nada.plist: no existe" --config "$work/nada.plist"
refused 1 "no se puede usar la configuración de red $work: no es un fichero normal" --config "$work"
# The script first, as velko looks at them.
refused 2 "no se puede leer el guion $work/nada.velko: no existe" --config "$work/nada.plist" --script "$work/nada.velko"

step "un guion o una configuración de red que es una tubería con nombre"
mkfifo "$work/tubo"
refused 2 "no se puede leer el guion $work/tubo: no es un fichero normal" --script "$work/tubo"
refused 1 "no se puede usar la configuración de red $work/tubo: no es un fichero normal" --config "$work/tubo"
