#pragma once
// The one writer of every line the process writes: its log lines (std::clog, and std::cerr beside
// it) go to standard error, and the console's output (std::cout) to standard output, through it.
// It never fails its stream: a line the system refuses (a full disk, a file-size limit) is dropped
// alone, and the next one is written once there is room again. Each thread gathers its own line,
// which goes out in one write at its end (or at a flush), so lines of two threads never mix.
// Control characters in a line (an escape sequence in a text from the server) are written escaped
// (see withoutControls), so that no line acts on the terminal; a character whose bytes come in two
// pieces (a long line, a flush between them) is escaped whole. Lines written to a terminal while a
// person types a command there go above the typed line, never into it, and the typed line stands
// whole again below them.

#include <cstddef>
#include <string_view>

namespace foundation {

// Installs the writer for std::clog and std::cerr. Called once where the process starts, before
// anything logs; a later call changes nothing.
void installLogWriter();

// The same for std::cout on standard output, for a program whose output is read line by line (the
// console): a refused line is lost alone, not every line after it.
void installOutputWriter();

// The line a person is typing at the terminal, echoed by the console itself: `text` is what stands
// on it (the prompt and what has been typed, escaped here as every line is) and `cursor` the place
// of the cursor in it, in bytes. Written only when it changes. Until endTypedLine, a line written
// to a terminal wipes the typed line, takes its place, and shows it again below itself, the cursor
// where it was.
void showTypedLine(std::string_view text, std::size_t cursor);
// The typed line was entered (or given up): it stands whole, the cursor goes to the start of the
// next row, and no typed line is kept below what is written from then on. Nothing when no line is
// being typed, or it is empty (the cursor is at a row's start already).
void endTypedLine();
// The typed line is no longer on the screen (the terminal went to the shell, whose lines took its
// place): the next line or showTypedLine draws it anew where the cursor is. Safe in a signal
// handler.
void typedLineLost();
// While the terminal is another job's (this process goes on in the background), the typed line is
// neither drawn nor wiped, and lines are written plainly, as to a pipe.

// The terminal's size changed: the typed line is drawn anew for it. A terminal that keeps its rows
// as they were and one that wraps them anew leave the rows drawn in different places; where that
// matters, the terminal is asked where its cursor stands (ESC [ 6 n), and true is answered: the
// column of its answer goes to terminalCursorColumn, and until it comes a line written wipes the
// rows of the layout the terminal is known to take, else only the rows the typed line holds either way.
bool typedLineResized();
// The column of the terminal's answer, counted from 1: the typed line is wiped by the rows that the
// layout the terminal took puts above the cursor, and drawn anew. An answer only one layout gives
// is kept as the terminal's way, for the changes after it where both layouts give the same answer
// (until then the fewer rows are wiped; tmux is known to wrap its rows anew).
void terminalCursorColumn(std::size_t column);
// Forgets the terminal's way learnt from its answers, as at the start: for tests, which give
// standard output a new terminal for each case.
void forgetTerminalReflow();
// For a signal handler that ends the process at once: the typed line stands as drawn and the
// cursor goes to the start of the row below it. Nothing when no typed line is on the screen.
void leaveTypedLineAtOnce();

}
