#pragma once
// The process's log lines (std::clog, and std::cerr beside it) go to standard error through one
// writer that never fails its stream: a line the system refuses (a full disk, a file-size limit)
// is dropped alone, and the next one is written once there is room again. Each thread gathers its
// own line, which goes out in one write at its end (or at a flush), so lines of two threads never
// mix. The console's output (std::cout) can go to standard output the same way.

namespace foundation {

// Installs the writer for std::clog and std::cerr. Called once where the process starts, before
// anything logs; a later call changes nothing.
void installLogWriter();

// The same for std::cout on standard output, for a program whose output is read line by line (the
// console): a refused line is lost alone, not every line after it.
void installOutputWriter();

}
