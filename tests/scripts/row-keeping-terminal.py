#!/usr/bin/python3
# A terminal that keeps its rows as they were when its width changes (as xterm, the Linux console
# and st do), emulated by pyte, running velko on a pseudo-terminal of its own: it answers velko's
# question of where its cursor stands (ESC [ 6 n) as such a terminal does, its scrolled-off rows
# are kept, and a change of its size reaches velko as a real one does (SIGWINCH).
# Usage (from a script beside it): row-keeping-terminal.py SERVER_PID VELKO [ARGUMENT...]
# The script types a half line of 150 columns at 80, after a line that must stay, then narrows the
# window to 50 columns, the server's answer brings an alert, and the window grows to 200: the row
# above the typed line stays, and no row of an earlier layout of the typed line is left behind.
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

import pyte


class Terminal:
    def __init__(self, argv, columns, rows):
        self.screen = pyte.HistoryScreen(columns, rows, history=5000)
        self.screen.write_process_input = lambda text: os.write(self.descriptor, text.encode())
        self.stream = pyte.ByteStream(self.screen)
        pid, descriptor = pty.fork()
        if pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
            # Not tmux's, whatever runs the test: velko must learn how this one takes a resize.
            environment = {name: value for name, value in os.environ.items() if name != "TMUX"}
            os.execvpe(argv[0], argv, dict(environment, TERM="xterm"))
        self.pid = pid
        self.descriptor = descriptor

    def take_output(self, seconds):
        ready, _, _ = select.select([self.descriptor], [], [], seconds)
        if not ready:
            return
        try:
            self.stream.feed(os.read(self.descriptor, 65536))
        except OSError:
            time.sleep(seconds)

    def keys(self, text):
        os.write(self.descriptor, text.encode())

    def resize(self, columns):
        # The rows as they were, cut at the new width; then the program hears of it.
        self.screen.resize(self.screen.lines, columns)
        fcntl.ioctl(self.descriptor, termios.TIOCSWINSZ, struct.pack("HHHH", self.screen.lines, columns, 0, 0))

    def rows(self):
        return [row.rstrip() for row in self.screen.display]

    def scrolled_off(self):
        return ["".join(line[column].data for column in range(self.screen.columns)).rstrip() for line in self.screen.history.top]

    def wait_for(self, holds, what, seconds=120):
        deadline = time.monotonic() + seconds
        while not holds():
            if time.monotonic() > deadline:
                fail(self, what)
            self.take_output(0.2)

    def stop(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except OSError:
            pass


def fail(terminal, message):
    print("row-keeping-terminal: " + message, file=sys.stderr)
    print("--- lo que muestra el terminal (filas desplazadas, luego la pantalla):", file=sys.stderr)
    for row in terminal.scrolled_off() + ["-----"] + terminal.rows():
        print(row, file=sys.stderr)
    terminal.stop()
    sys.exit(1)


def last_row(terminal):
    rows = [row for row in terminal.rows() if row]
    return rows[-1] if rows else ""


def main():
    server_pid = int(sys.argv[1])
    terminal = Terminal(sys.argv[2:], 80, 30)
    terminal.wait_for(lambda: any("velko: escribe una orden" in row for row in terminal.rows()), "velko no arrancó")
    terminal.wait_for(lambda: last_row(terminal) == "velko>", "no se vio el indicador")
    # A login the server holds until it stops: its refusal is an alert written above the typed line.
    terminal.keys("type emailTextField demo@velko.test\rtype passwordTextField equivocada\rtap loginButton\r")
    terminal.keys("show versionLabel\r")
    kept = "Label versionLabel «v 1.0.0.1»"
    terminal.wait_for(lambda: kept in terminal.rows() and last_row(terminal) == "velko>", "no se vio la línea que debe quedar")
    typed = "velko> # " + "x" * 141   # 150 columns
    terminal.keys(typed[len("velko> "):])
    terminal.wait_for(lambda: last_row(terminal) == typed[80:], "no se vio la línea tecleada en dos filas")

    def laid_out(width, above):
        """The typed line on rows of `width` at the screen's end, right below the row `above`."""
        rows = [typed[start:start + width] for start in range(0, len(typed), width)]
        screen = [row for row in terminal.rows()]
        while screen and not screen[-1]:
            screen.pop()
        return screen[-len(rows):] == rows and len(screen) > len(rows) and screen[-len(rows) - 1] == above

    def one_copy(width):
        """One copy of the typed line, on the screen and among the rows scrolled off."""
        everywhere = terminal.scrolled_off() + terminal.rows()
        starts = sum(1 for row in everywhere if row.startswith("velko> # x"))
        only_x = sum(1 for row in everywhere if row and set(row) == {"x"})
        return starts == 1 and only_x == len(range(width, len(typed), width))

    # Narrower: the line stands on rows of 50 right below the line above it, which stays.
    terminal.resize(50)
    terminal.wait_for(lambda: laid_out(50, kept), "al estrecharse la ventana la línea tecleada no quedó en filas de 50 bajo «%s»" % kept)
    if not one_copy(50):
        fail(terminal, "al estrecharse la ventana quedó una copia de la línea tecleada")
    # The server's answer: its alert goes above the typed line, and the line above stays.
    os.kill(server_pid, signal.SIGTERM)
    terminal.wait_for(lambda: any(row.startswith("Alerta «") for row in terminal.rows()), "no llegó la alerta")
    terminal.wait_for(lambda: last_row(terminal) == typed[100:], "la línea tecleada no volvió bajo la alerta")
    screen = terminal.rows()
    alert = next(at for at, row in enumerate(screen) if row.startswith("Alerta «"))
    if kept not in screen[:alert]:
        fail(terminal, "la alerta borró la fila «%s» de encima de la línea tecleada" % kept)
    if not one_copy(50):
        fail(terminal, "tras la alerta quedó una copia de la línea tecleada")
    # Wider: one row of 150 columns, and none of the rows of 50 left behind.
    terminal.resize(200)
    terminal.wait_for(lambda: last_row(terminal) == typed, "al ensancharse la ventana la línea tecleada no quedó en una fila")
    if not one_copy(200):
        fail(terminal, "al ensancharse la ventana quedó una fila de la línea tecleada tal como estaba")
    terminal.stop()


main()
