#!/usr/bin/python3
# A slow link between a terminal window and the program that runs in it (as over ssh), under the
# test's control. The program runs on a pseudo-terminal of its own, which takes the window's size
# whenever the window changes; the keys typed and the terminal's answers go to it, and what it
# writes goes to the window. The test tells the link, through the fifo CONTROL, one word a line:
#   hold     the terminal's answers to where its cursor stands (ESC [ ROW ; COLUMN R) and the
#            changes of the window's size are held, in the order they came, as ssh brings both late
#   pass     the first change of size held goes on when it comes first, else the answers held
#            before it
#   release  everything held goes on, and answers and sizes pass at once again
#   split    from now on each escape sequence from the terminal (a key, an answer) goes in two
#            pieces: its ESC alone, and the rest once the program has read the ESC
# Whenever that changes, CONTROL.held says, one number a line: the answers held, the changes of size
# held, and the answers the terminal has given since the link started.
# The link ends with the program, with its exit status.
# Usage: slow-link.py CONTROL COMMAND [ARGUMENT...]
import fcntl
import os
import re
import select
import signal
import struct
import sys
import termios
import time
import tty

ANSWER = re.compile(rb"\x1b\[[0-9]+;[0-9]+R")


def window_size(descriptor):
    return fcntl.ioctl(descriptor, termios.TIOCGWINSZ, b"\0" * 8)


def write_all(descriptor, data):
    while data:
        data = data[os.write(descriptor, data):]


def waiting_input(descriptor):
    """The bytes the program has not read yet."""
    return struct.unpack("i", fcntl.ioctl(descriptor, termios.FIONREAD, b"\0" * 4))[0]


class Link:
    def __init__(self, control, argv):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, window_size(0))
        self.pid = os.fork()
        if self.pid == 0:
            os.close(self.master)
            os.login_tty(self.slave)
            os.execvp(argv[0], argv)
        # The slave stays open here, to see what the program has read.
        self.control_path = control
        self.control = os.open(control, os.O_RDONLY | os.O_NONBLOCK)
        # A writer of our own: the fifo never reads as ended between the test's writes.
        self.control_keeper = os.open(control, os.O_WRONLY)
        self.holding = False
        self.splitting = False
        self.held = []   # (answer bytes, None) or (None, window size), in the order they came
        self.answers = 0
        self.commands = b""
        self.report_held()

    def report_held(self):
        answers = sum(1 for answer, _ in self.held if answer is not None)
        with open(self.control_path + ".held.new", "w") as report:
            report.write("%d\n%d\n%d\n" % (answers, len(self.held) - answers, self.answers))
        os.replace(self.control_path + ".held.new", self.control_path + ".held")

    def follow_window(self, *_):
        size = window_size(0)
        if self.holding:
            self.held.append((None, size))
            self.report_held()
        else:
            fcntl.ioctl(self.master, termios.TIOCSWINSZ, size)

    def deliver(self, item):
        answer, size = item
        if answer is not None:
            write_all(self.master, answer)
        else:
            fcntl.ioctl(self.master, termios.TIOCSWINSZ, size)

    def until_read(self):
        """Until the program has read what was written to it: seen waiting, then taken. What it took
        before it was seen counts as read after half a second (the pace decides only how surely an
        ESC is read alone, never whether the program waits for the rest)."""
        start = time.monotonic()
        seen = False
        while time.monotonic() - start < 30:
            if waiting_input(self.slave) > 0:
                seen = True
            elif seen or time.monotonic() - start > 0.5:
                return
            time.sleep(0.001)

    def to_program(self, data):
        answers = ANSWER.findall(data)
        self.answers += len(answers)
        if self.holding:
            self.held.extend((answer, None) for answer in answers)
            data = ANSWER.sub(b"", data)
        if answers:
            self.report_held()
        while data:
            escape = data.find(b"\x1b", 1) if self.splitting else -1
            piece, data = (data, b"") if escape < 0 else (data[:escape], data[escape:])
            if self.splitting and piece.startswith(b"\x1b") and len(piece) > 1:
                write_all(self.master, piece[:1])
                self.until_read()
                piece = piece[1:]
            write_all(self.master, piece)

    def command(self, word):
        if word == b"hold":
            self.holding = True
        elif word == b"pass":
            if self.held and self.held[0][1] is not None:
                self.deliver(self.held.pop(0))
            while self.held and self.held[0][1] is None:
                self.deliver(self.held.pop(0))
            self.report_held()
        elif word == b"release":
            self.holding = False
            for item in self.held:
                self.deliver(item)
            self.held = []
            self.report_held()
        elif word == b"split":
            self.splitting = True

    def run(self):
        signal.signal(signal.SIGWINCH, self.follow_window)
        settings = termios.tcgetattr(0)
        tty.setraw(0)
        status = None
        try:
            while status is None:
                try:
                    ready, _, _ = select.select([0, self.master, self.control], [], [], 0.2)
                except InterruptedError:
                    continue
                if 0 in ready:
                    self.to_program(os.read(0, 4096))
                if self.master in ready:
                    self.from_program()
                if self.control in ready:
                    self.commands += os.read(self.control, 4096)
                    while b"\n" in self.commands:
                        word, self.commands = self.commands.split(b"\n", 1)
                        self.command(word.strip())
                pid, status = os.waitpid(self.pid, os.WNOHANG)
                if pid == 0:
                    status = None
            while self.from_program():
                pass
        finally:
            termios.tcsetattr(0, termios.TCSAFLUSH, settings)
        return os.waitstatus_to_exitcode(status)

    def from_program(self):
        if not select.select([self.master], [], [], 0)[0]:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return False
        write_all(1, data)
        return bool(data)


def main():
    if len(sys.argv) < 3:
        print("uso: slow-link.py CONTROL ORDEN [ARGUMENTO...]", file=sys.stderr)
        return 2
    status = Link(sys.argv[1], sys.argv[2:]).run()
    return 128 - status if status < 0 else status


sys.exit(main())
