#pragma once
// What the process does when it cannot go on (a package it cannot use): it says why and ends,
// without aborting, so that the person reads the reason and not the shell's «Aborted».
#include <string>

namespace foundation {

// Why something cannot be used, twice: for the developers' log, in English as the log's texts are,
// and for the person, in Spanish.
struct Problem {
    std::string detail;
    std::string cause;
};

// Writes "Fatal error: " and the detail to the log, and the cause after the program's name to
// standard error, each whole, then ends the process at once with exit status 1: no abort, so no
// core dump either.
[[noreturn]] void endForGood(const Problem& problem);

}
