#pragma once
#include <string>

namespace foundation {

// A random (version 4) UUID in upper-case canonical form, as the platform writes it.
std::string makeUUIDString();

}
