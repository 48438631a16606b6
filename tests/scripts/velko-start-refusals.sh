#!/usr/bin/env bash
# A start of velko that cannot go on (a network configuration it cannot use, from --config or from
# the bundle; a bundle or a resources folder it cannot read; a script or a device folder that is
# not what it must be) says why on the terminal, in Spanish, as its last line, and ends with a
# status: no screen, no abort (the shell's «Aborted», status 134). Where the application had begun,
# its log keeps the detail, in English as the log's lines are.
# Usage: velko-start-refusals.sh VELKO
set -euo pipefail
velko=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/scripts/steps.sh"
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
source "$root/scripts/helpers.sh"
export_sanitizer_options
export HOME=$work VELKO_RESOURCES=$root/resources
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR VELKO_HOME

fail() {
  echo "velko-start-refusals: $1" >&2
  [[ ! -f $work/err ]] || cat "$work/err" >&2
  exit 1
}

# refused NAME STATUS LINE [VARIABLE=VALUE...] -- [OPTION...]: velko, on a device folder of its own,
# ends with STATUS and LINE as its last line on standard error, having shown nothing.
refused() {
  local name=$1 expected=$2 line=$3 status=0
  shift 3
  local variables=()
  while [[ $1 != -- ]]; do
    variables+=("$1")
    shift
  done
  shift
  env ${variables[@]+"${variables[@]}"} "$velko" --home "$work/device-$name" "$@" </dev/null >"$work/out" 2>"$work/err" || status=$?
  [[ $status -eq $expected ]] || fail "$name: velko salió con $status en lugar de $expected"
  [[ $(tail -n 1 "$work/err") == "$line" ]] || fail "$name: la última línea no fue «$line»"
  [[ ! -s $work/out ]] || fail "$name: velko mostró algo antes de terminar: $(head -n 3 "$work/out")"
}
# logged NAME TEXT: the device's log holds the detail.
logged() {
  grep -qF -- "$2" "$work/device-$1/Logs/velko.log" || fail "$1: el registro no tiene «$2»: $(cat "$work/device-$1/Logs/velko.log" 2>&1)"
}

step "una configuración de red dañada o que no existe, dada con --config"
printf '<plist><dict><key>urls</key><dict/></dict></plist>' >"$work/damaged.plist"
refused config 1 "velko: no se puede usar la configuración de red $work/damaged.plist: falta la clave urls.IsDevelopment" \
  -- --config "$work/damaged.plist"
logged config "Fatal error: NetworkConfiguration: $work/damaged.plist: urls.IsDevelopment is missing"
refused config-missing 1 "velko: no se puede usar la configuración de red $work/nada.plist: no existe" -- --config "$work/nada.plist"

step "la configuración de red del paquete, dañada y después ausente"
# The bundle's own: a copy of the resources with the configuration damaged, then without it.
cp -r "$root/resources" "$work/resources"
printf 'urls = {}\n' >"$work/resources/NetworkConfiguration.plist"
refused bundle 1 \
  "velko: no se puede usar la configuración de red del paquete, $work/resources/NetworkConfiguration.plist: no es una lista de propiedades en XML" \
  VELKO_RESOURCES="$work/resources" --
logged bundle "Fatal error: NetworkConfiguration: $work/resources/NetworkConfiguration.plist: not a property list"
rm "$work/resources/NetworkConfiguration.plist"
refused bundle-missing 1 "velko: el paquete no trae su configuración de red: no hay NetworkConfiguration.plist en $work/resources" \
  VELKO_RESOURCES="$work/resources" --

# A resources folder it cannot read, also when the configuration comes from --config (as under
# scripts/run): the application's version and build come from it.
step "una carpeta de recursos que no se puede leer o sin número de compilación"
cp "$root/resources/NetworkConfiguration.plist" "$work/good.plist"
refused resources 1 "velko: no se puede leer la carpeta de recursos del paquete $work/nada (la de VELKO_RESOURCES): no existe" \
  VELKO_RESOURCES="$work/nada" -- --config "$work/good.plist"
logged resources "Fatal error: Bundle: cannot use the resources folder $work/nada"
if [[ $(id -u) -ne 0 ]]; then
  # Permissions bind every user but root.
  chmod 000 "$work/resources"
  refused resources-unreadable 1 \
    "velko: no se puede leer la carpeta de recursos del paquete $work/resources (la de VELKO_RESOURCES): sin permiso de lectura" \
    VELKO_RESOURCES="$work/resources" -- --config "$work/good.plist"
  chmod 700 "$work/resources"
fi
sed '/CFBundleVersion/,+1d' "$root/resources/Info.plist" >"$work/resources/Info.plist"
refused resources-info 1 \
  "velko: Info.plist, en la carpeta de recursos del paquete $work/resources (la de VELKO_RESOURCES), no da el número de compilación de la aplicación (CFBundleVersion)" \
  VELKO_RESOURCES="$work/resources" -- --config "$work/good.plist"

step "un guion que es una carpeta y una carpeta del dispositivo que es un fichero"
# A script that is a folder would run nothing and pass; a device folder that is a file.
refused script 2 "velko: no se puede leer el guion $work: es una carpeta" -- --config "$work/good.plist" --script "$work"
touch "$work/device-file"
refused file 1 "velko: no se puede usar la carpeta del dispositivo $work/device-file: es un fichero, no una carpeta" -- --config "$work/good.plist"
