#!/usr/bin/env bash
# The local server's command line: --help answers with the usage alone, naming every key --fail
# takes and sending nobody to the sources, and a wrong option stops it at once with status 2 and a
# line that names what is wrong, not its whole usage.
# Usage: devserver-options.sh DEVSERVER
set -euo pipefail
source "$(dirname "$0")/../scripts/steps.sh"
devserver=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VELKO_RESOURCES=$(cd "$(dirname "$0")/../.." && pwd)/resources

step "devserver --help"
status=0
"$devserver" --help >"$work/out" 2>"$work/err" || status=$?
[[ $status -eq 0 ]] || { echo "devserver --help salió con $status" >&2; exit 1; }
grep -q '^uso: devserver' "$work/out" || { echo "devserver --help no mostró el uso" >&2; exit 1; }
[[ ! -s $work/err ]] || { echo "devserver --help escribió en la salida de errores:" >&2; cat "$work/err" >&2; exit 1; }
# The help says all a user needs: it sends nobody to the sources.
! grep -E '\.(h|cpp)\b' "$work/out" >&2 || { echo "devserver --help remite a los fuentes" >&2; exit 1; }

# The keys of --fail are the configuration's endpoints: every key of the bundle's property list but
# the development switch and the two base addresses. The help names each, and so does the refusal
# of a key that is none of them.
step "las claves de --fail"
keys=$(sed -n 's/.*<key>\([A-Za-z]*\)<\/key>.*/\1/p' "$VELKO_RESOURCES/NetworkConfiguration.plist" |
  grep -vx -e urls -e IsDevelopment -e baseURLDev -e baseURLPro)
[[ $(wc -w <<<"$keys") -eq 25 ]] || { echo "la configuración no tiene las 25 rutas esperadas: $keys" >&2; exit 1; }
status=0
# A server that wrongly starts is stopped by the bound, and fails the test.
timeout 60 "$devserver" --port 0 --fail baseURLDev=500 </dev/null >/dev/null 2>"$work/refused" || status=$?
[[ $status -eq 2 ]] || { echo "devserver --fail baseURLDev=500 salió con $status en lugar de 2" >&2; exit 1; }
for key in $keys; do
  grep -qw -- "$key" "$work/out" || { echo "devserver --help no nombra la clave $key" >&2; exit 1; }
  sed -n '2,/^uso:/p' "$work/refused" | grep -qw -- "$key" ||
    { echo "el rechazo de --fail baseURLDev=500 no nombra la clave $key:" >&2; cat "$work/refused" >&2; exit 1; }
done

step "las opciones que no valen"
while IFS='|' read -r arguments message; do
  status=0
  read -r -a words <<<"$arguments"
  timeout 60 "$devserver" --port 0 "${words[@]}" </dev/null >"$work/out" 2>"$work/err" || status=$?
  # The refusal, not the whole usage above it.
  if [[ $status -ne 2 ]] || ! grep -qF -- "devserver: $message" "$work/err" || grep -q '^uso:' "$work/err"; then
    echo "devserver $arguments: salió con $status en lugar de 2 con «$message»:" >&2
    cat "$work/err" >&2
    exit 1
  fi
done <<'CASES'
--nada|opción desconocida: --nada
--record|--record lleva un valor
--port 70000|--port lleva un puerto de 0 a 65535, no 70000
--token-lifetime diez|--token-lifetime lleva un número de segundos, no diez
--fail saveOrder=500|--fail: ninguna ruta de la configuración se llama saveOrder
--fail baseURLDev=500|--fail: ninguna ruta de la configuración se llama baseURLDev
--fail saveOrderURL=errors:|--fail lleva CLAVE=RESPUESTA[xVECES], no saveOrderURL=errors:
--fail saveOrderURL=500x99999999999|--fail lleva CLAVE=RESPUESTA[xVECES], no saveOrderURL=500x99999999999
--fail saveOrderURL=500x0|--fail lleva CLAVE=RESPUESTA[xVECES], no saveOrderURL=500x0
--fixture catalogue.json=../users.json|--fixture lleva NOMBRE=FICHERO
--fail --outdated|--fail lleva un valor, CLAVE=RESPUESTA[xVECES], y se dio sin él
--data /nada|--data lleva una carpeta que exista, no /nada (no existe)
--data /dev/null|--data lleva una carpeta que exista, no /dev/null (no es una carpeta)
CASES
