#pragma once
// The process's log lines (std::clog, and std::cerr beside it) go to standard error through one
// writer that never fails its stream: a line the system refuses (a full disk, a file-size limit)
// is dropped alone, and the next one is written once there is room again.

namespace foundation {

// Installs the writer for std::clog and std::cerr. Called once where the process starts, before
// anything logs; a later call changes nothing.
void installLogWriter();

}
