#!/usr/bin/env bash
# velko at a terminal window, for what the window shows while a person types: a line the
# application writes meanwhile (the alert of a login the server answers late) goes above the typed
# line, whole, and the typed line stands whole again on its own row below it; a server's text that
# holds escape sequences (a notification's title, and a font's name in the log, made so as to clear
# the screen and retitle the window) is shown escaped and acts on nothing; the log's lines (the
# fonts to download) go to the device's log file, not to the window; the line is edited with the
# keys a terminal user expects (Left, Right, Home, End, Ctrl-A, Ctrl-E, Ctrl-K, Delete) and Tab
# completes a command and an ID; a line of wide characters is wiped by its width, leaving no copy;
# of several lines pasted at once each is answered under its own line; what the terminal marks as
# pasted is text, no key.
# Usage: velko-terminal-lines.sh VELKO (the server is the devserver of VELKO's build folder)
source "$(dirname "$0")/session-helpers.sh" "$1"

fail() {
  echo "velko-terminal-lines: $1" >&2
  echo "--- lo que muestra el terminal:" >&2
  terminal_screen >&2 || true
  show_velko_log "$work/home"
  exit 1
}

last_row() { terminal_screen | grep -v '^$' | tail -n1; }

# The sample data, with a notification and a typography named so as to clear the screen and
# retitle the window.
step "velko en el terminal, con textos del servidor que llevan secuencias de escape"
hijack='\\u001b[2J\\u001b]0;secuestrado\\u0007'
cp -r "$root/tools/devserver/data" "$work/data"
sed -i "s/\"name\": \"Lobster-Regular\"/\"name\": \"Lobster$hijack\"/" "$work/data/catalogue.json"
sed -i "s/\"title\": \"Nueva campaña\"/\"title\": \"Nueva campaña$hijack\"/" "$work/data/login.json"
grep -qF 'secuestrado' "$work/data/catalogue.json" && grep -qF 'secuestrado' "$work/data/login.json" ||
  fail "no se pudieron preparar el catálogo y el inicio de sesión"
# The first login's answer takes 8 s: the person types meanwhile.
start_devserver "$devserver" --port 0 --data "$work/data" --fail loginURL=delay:8000x1 ||
  { cat "$work/devserver.log" >&2; fail "el servidor local no arrancó"; }
mkdir -m 700 "$work/home"
open_terminal_window "$velko --home $work/home --config $work/NetworkConfiguration.plist; sleep 600"
wait_for "$start_bound" screen_has "velko: escribe una orden" || fail "velko no arrancó en el terminal"

# --- A line written while a command is half typed: the refusal of a wrong password ---
step "una línea escrita mientras se teclea otra"
terminal_keys $'type emailTextField demo@velko.test\rtype passwordTextField equivocada\rtap loginButton\r'
terminal_keys 'sho'
typing() { [[ $(last_row) == 'velko> sho' ]]; }
wait_for 60 typing || fail "no se vio lo tecleado tras tap loginButton"
! screen_has 'Usuario o contraseña incorrectos.' || fail "la respuesta llegó antes de teclear: la prueba no vio escribir durante ella"
wait_for 120 screen_has 'Usuario o contraseña incorrectos.' || fail "no llegó la alerta del inicio de sesión rechazado"
# The typed line stands whole on the last row, once, below the lines written meanwhile.
wait_for 10 typing || fail "lo tecleado no volvió entero a su fila bajo las líneas escritas"
[[ $(screen_since 'tap loginButton' | grep -c 'sho') -eq 1 ]] || fail "lo tecleado quedó partido o repetido entre las líneas escritas"

# --- The login done right; the server's texts, on the screen and in the log, escaped ---
step "los textos del servidor, escapados en pantalla y en el registro"
terminal_keys $'\x15alert Aceptar\rclear passwordTextField\rtype passwordTextField velko-demo\rtap loginButton\rwait 30\r'
terminal_keys $'show notificationTitleLabel@0.0\r'
wait_for 60 screen_has 'Label notificationTitleLabel «Nueva campaña\e[2J\e]0;secuestrado\x07»' ||
  fail "el título de la notificación no se mostró escapado"
logged() { grep -qF -- "$1" "$work/home/Logs/velko.log" 2>/dev/null; }
wait_for 120 logged 'New fonts to download: ["Roboto-Bold", "Lobster\e[2J\e]0;secuestrado\x07"].' ||
  fail "el registro no recibió, escapada, la línea de las fuentes"
! screen_has 'New fonts to download' || fail "la línea de las fuentes, del registro, llegó al terminal"
! grep -qaF $'\e[2J' "$work/raw" "$work/home/Logs/velko.log" || fail "el terminal o el registro recibieron la orden de borrar la pantalla"
! grep -qaF $'\e]0;' "$work/raw" "$work/home/Logs/velko.log" || fail "el terminal o el registro recibieron la orden de cambiar el título"
[[ $(terminal display -p '#{pane_title}') != *secuestrado* ]] || fail "el título de la ventana cambió"
terminal_keys 'sho'
wait_for 30 typing || fail "no se vio lo tecleado tras iniciar sesión"

# --- Editing keys: the line «sho» becomes «show versionLabel» ---
step "las teclas de edición"
left=$'\e[D' right=$'\e[C' home=$'\e[H' end=$'\e[F' delete=$'\e[3~'
terminal_keys "w versionLabelXY${left}${left}"$'\x0b'   # Ctrl-K: «XY» goes
terminal_keys "${home}${delete}${delete}sh"               # «sh» again, at the start
terminal_keys $'\x01'"${right}${right}${right}${right}"$'\x05'"${end}"$'\r'   # Ctrl-A, Right, Ctrl-E, End
wait_for 30 screen_row 'velko> show versionLabel' || fail "el editor no dejó la línea «show versionLabel»"
wait_for 30 screen_row 'Label versionLabel «v 1.0.0.1»' || fail "la línea editada no se cumplió"

# --- Tab completes a command, then an ID on the screen (once the home screen is done refreshing) ---
step "el tabulador completa órdenes e identificadores"
terminal_keys $'wait 20\r'
refreshed() { screen_has 'velko> wait 20' && [[ $(screen_since 'velko> wait 20' | grep -v '^$' | tail -n1) == 'velko>' ]]; }
wait_for 60 refreshed || fail "la pantalla de inicio no terminó de actualizarse"
terminal_keys $'ta\thideN\t\r'
wait_for 30 screen_row 'velko> tap hideNotifications' || fail "el tabulador no completó la orden y el ID"
terminal_keys $'show notificationsView\r'
wait_for 30 screen_has '«notificationsView» está oculto' || fail "la orden completada no cerró las notificaciones"

# --- A line of wide characters, two rows long, wiped whole when an earlier line replaces it ---
step "una línea de caracteres anchos"
wide=$(printf '日%.0s' $(seq 60))
terminal_keys "# $wide"
wait_for 30 screen_has "# 日日日日日日日日日日" || fail "no se vio la línea de caracteres anchos"
terminal_keys $'\e[A'   # Up: the earlier line in its place
recalled() { [[ $(last_row) == 'velko> show notificationsView' ]]; }
wait_for 30 recalled || fail "la flecha arriba no trajo la línea anterior"
! screen_since 'Label versionLabel «v 1.0.0.1»' | grep_all -F '日' || fail "quedó una copia de la línea de caracteres anchos"
terminal_keys $'\x15'

# --- Lines pasted at once: each answer under its own line ---
step "líneas pegadas de una vez"
terminal_keys $'show versionLabel\rshow logoutButton\r'
pasted() { screen_has 'velko> show logoutButton'; }
wait_for 30 pasted || fail "no se cumplieron las líneas pegadas"
wait_for 30 screen_row 'Button logoutButton «Cerrar sesión»' || fail "la segunda línea pegada no se cumplió"
answers=$(screen_since 'velko> show versionLabel' | grep -v '^$')
expected=$'velko> show versionLabel\nLabel versionLabel «v 1.0.0.1»\nvelko> show logoutButton\nButton logoutButton «Cerrar sesión»\nvelko>'
[[ $answers == "$expected" ]] || fail "las respuestas de las líneas pegadas no siguen cada una a su línea"

# --- A paste is text: an arrow in it brings back no earlier line, and its line's end enters it as
# typed (the terminal marks the paste, since velko asks it to) ---
step "lo pegado es texto"
terminal set-buffer -b pegado -- $'\e[A\r'
terminal paste-buffer -p -b pegado
wait_for 30 screen_has 'orden desconocida «\e[A»' || fail "lo pegado no se tomó como texto"
[[ $(terminal_screen | grep -cxF 'Button logoutButton «Cerrar sesión»') -eq 1 ]] ||
  fail "la flecha pegada trajo la orden anterior y la ejecutó"
