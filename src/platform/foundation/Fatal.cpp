#include "platform/foundation/Fatal.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>

namespace foundation {

void endForGood(const Problem& problem)
{
    std::clog << "Fatal error: " << problem.detail << std::endl;
    std::cerr << program_invocation_short_name << ": " << problem.cause << std::endl;
    std::cout.flush();
    // At once: other threads may be running, and nothing is left half written for them to finish.
    std::_Exit(EXIT_FAILURE);
}

}
