#pragma once
// What every benchmark program shares: the sizes of its work, and how it runs and ends.
#include <cstdint>

namespace bench {

// Whether this run only checks that every case still works, as the test command runs each
// benchmark (VELKO_BENCH_QUICK=1): small sizes and one iteration a case, nothing measured.
bool quickRun();

// A size of a case's work: `full` when measuring; in a quick run a hundredth of it (at least one,
// unless it is none).
std::int64_t sized(std::int64_t full);

// The iterations of a case that fixes its own count: `full` when measuring, one in a quick run.
std::int64_t iterations(std::int64_t full);

// Runs the benchmarks the command line asks for, as the library's own main does. The status is not 0
// when an argument is unknown or a case failed (SkipWithError), which the library alone would
// report only in its output.
int runBenchmarks(int argc, char** argv);

}
