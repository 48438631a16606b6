#pragma once
// Shortens a failing walk: the fewest steps that, replayed, still fail and fail as it did.
#include <chrono>
#include <vector>

#include "brochure/walk/Walk.h"

namespace walk {

// The shortest sequence found, until `deadline`, that still fails when replayed, and fails as it did.
std::vector<Step> shrunk(Catalogue catalogue, std::vector<Step> failing, std::chrono::steady_clock::time_point deadline);

}
