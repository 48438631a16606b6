#pragma once
// The one writer of every line the process writes: its log lines (std::clog) go to standard error
// or to a log file, what it tells the person (std::cerr) to standard error, and the console's
// output (std::cout) to standard output, through it. It never fails its stream: a line the system refuses (a full disk, a file-size limit) is dropped
// alone, and the next one is written once there is room again. Each thread gathers its own line,
// which goes out in one write at its end (or at a flush), so lines of two threads never mix.
// Control characters in a line (an escape sequence in a text from the server) are written escaped
// (see withoutControls), so that no line acts on the terminal; a character whose bytes come in two
// pieces (a long line, a flush between them) is escaped whole. What the console keeps drawn at the
// terminal below the lines (the line a person types, see TerminalFooter) is taken off before a
// line written there, and stands whole again below it; or it keeps the line a moment, and writes
// it above itself once it knows where it stands.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace foundation {

// Installs the writer for std::clog and std::cerr. Called once where the process starts, before
// anything logs; a later call changes nothing.
void installLogWriter();

// What a log file holds at most before it starts anew.
constexpr std::uintmax_t logFileLimit = 1024 * 1024;
// The log lines (std::clog) go to the file from then on, as a phone's log goes to its console,
// which its user never sees; std::cerr stays on standard error. The file and its folder are made
// owner-only. A line that would take the file past `limit` bytes finds it renamed to FILE.1 (over
// the one before) and a new file begun, so that the log never holds more than twice the limit
// (and a line). A file that cannot be opened drops its line, and the next line tries again.
void sendLogToFile(const std::filesystem::path& file, std::uintmax_t limit = logFileLimit);

// The same for std::cout on standard output, for a program whose output is read line by line (the
// console): a refused line is lost alone, not every line after it.
void installOutputWriter();

// What stands drawn at a terminal below every line written there (the console's typed line). The
// writer calls it under its lock, around each line it writes.
class TerminalFooter {
public:
    // Whether it stands below the lines written to the descriptor now: only then are the three
    // below called for the line.
    virtual bool standsBelow(int descriptor) = 0;
    // Whether it keeps the line (whole or a piece, as it would be written to the descriptor) to
    // write it above itself later, in the order lines came: then it is not written here.
    virtual bool keeps(int descriptor, std::string_view text) = 0;
    // Before the line: the bytes that take it off the screen (none when it is not on it).
    virtual std::string takeOff() = 0;
    // After a whole line: the bytes that draw it again below it.
    virtual std::string drawAgain() = 0;

protected:
    ~TerminalFooter() = default;
};
// The footer from now on (none: nullptr); it lives as long as the process.
void setTerminalFooter(TerminalFooter* footer);
// The lock each line is written under: the footer's owner holds it while it writes a change of
// the footer, so that a line and the footer are never written into each other.
std::unique_lock<std::mutex> lockTerminalOutput();

// Writes the bytes to the descriptor as they are, nothing escaped and nothing gathered: all of
// them, or what the system takes before it refuses the rest (the footer is only ever drawn again).
// Safe in a signal handler.
void writeWhole(int descriptor, std::string_view bytes);

}
