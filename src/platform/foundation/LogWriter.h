#pragma once
// The process's log lines (std::clog, and std::cerr beside it) go to standard error through one
// writer that never fails its stream: a line the system refuses (a full disk, a file-size limit)
// is dropped alone, and the next one is written once there is room again. Each thread gathers its
// own line, which goes out in one write at its end (or at a flush), so lines of two threads never
// mix. The console's output (std::cout) can go to standard output the same way. Lines written to a
// terminal while a person types a command there go above the typed text, never into it.

#include <string_view>

namespace foundation {

// Installs the writer for std::clog and std::cerr. Called once where the process starts, before
// anything logs; a later call changes nothing.
void installLogWriter();

// The same for std::cout on standard output, for a program whose output is read line by line (the
// console): a refused line is lost alone, not every line after it.
void installOutputWriter();

// The line a person is typing at the terminal, echoed by the console itself: `text` is what has
// been typed so far (what it adds to what stands there is written). Until endTypedLine, a line
// written to a terminal wipes the typed text, takes its place, and shows it again below itself.
void showTypedLine(std::string_view text);
// The typed line was entered (or given up): the cursor goes to the start of the next line, and no
// typed text is kept below what is written from then on. Nothing when no line is being typed.
void endTypedLine();

}
