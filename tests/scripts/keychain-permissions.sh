#!/usr/bin/env bash
# The device's private keychain: a folder or key that other users could read is made owner-only
# and the user is told, once; a keychain made now, or already private, says nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "keychain-permissions: $1" >&2; exit 1; }
warning="estaba abierto a otros usuarios"

# Runs a command in the keychain and prints how many times the warning came.
warnings() {
  "$root/scripts/with-secret-service" --keychain "$1" true 2>"$work/stderr" || fail "with-secret-service falló: $(cat "$work/stderr")"
  grep -c -- "$warning" "$work/stderr" || true
}

step "un llavero nuevo"
[[ $(warnings "$work/Nuevo") == 0 ]] || fail "un llavero nuevo avisó"
[[ $(stat -c %a "$work/Nuevo") == 700 && $(stat -c %a "$work/Nuevo/key") == 600 ]] || fail "el llavero nuevo no es privado"

step "un llavero abierto a otros"
mkdir -m 755 "$work/Abierto"
(umask 022 && head -c 32 /dev/urandom | base64 -w0 >"$work/Abierto/key")
[[ $(warnings "$work/Abierto") == 1 ]] || fail "no avisó, una vez, del llavero abierto"
[[ $(stat -c %a "$work/Abierto") == 700 && $(stat -c %a "$work/Abierto/key") == 600 ]] || fail "el llavero sigue abierto"
[[ $(warnings "$work/Abierto") == 0 ]] || fail "avisó otra vez de un llavero ya privado"

step "una clave legible por el grupo"
chmod 640 "$work/Abierto/key"
[[ $(warnings "$work/Abierto") == 1 ]] || fail "no avisó de la clave legible por el grupo"
[[ $(stat -c %a "$work/Abierto/key") == 600 ]] || fail "la clave sigue abierta"

# A private keychain on a read-only device folder is used as it is: nothing is changed, so the
# command runs (and the application then says that the folder cannot be written).
step "un llavero privado en una carpeta de solo lectura"
mkdir "$work/bin"
printf '#!/bin/sh\necho "chmod: Read-only file system" >&2\nexit 1\n' >"$work/bin/chmod"
/bin/chmod +x "$work/bin/chmod"
[[ $(PATH="$work/bin:$PATH" warnings "$work/Abierto") == 0 ]] || fail "un llavero privado avisó"
