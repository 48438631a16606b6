/*
 * Cuts a failing list of steps down by delta debugging: it drops one chunk at a time, replays the
 * rest from the start, and keeps a shorter list once it reproduces the same finding. Chunks get
 * finer when no cut works. The deadline is checked between replays, so one under way runs to its
 * end.
 */
#include "brochure/walk/Shrinker.h"

#include <algorithm>
#include <optional>
#include <string>

namespace walk {

std::vector<Step> shrunk(Catalogue catalogue, std::vector<Step> failing, std::chrono::steady_clock::time_point deadline)
{
    // A candidate counts when it is followed as recorded and still finds what the walk found; it
    // is cut after the step that finds it.
    const std::string finding = replayedWalk(catalogue, failing).finding;
    const auto stillFails = [&](const std::vector<Step>& candidate) -> std::optional<std::vector<Step>> {
        Walked replay = replayedWalk(catalogue, candidate);
        if (!replay.followed || !replay.failure || replay.finding != finding)
            return std::nullopt;
        return replay.steps;
    };
    std::size_t parts = 2;
    while (failing.size() > 1 && std::chrono::steady_clock::now() < deadline) {
        // Rounded up so the chunks cover every step: 5 steps in 2 parts give chunks of 3, dropping
        // steps 0 to 2, then 3 and 4. With two steps or more a chunk is shorter than the list, so
        // no candidate is empty.
        const std::size_t chunk = (failing.size() + parts - 1) / parts;
        bool smaller = false;
        for (std::size_t start = 0; start < failing.size() && std::chrono::steady_clock::now() < deadline; start += chunk) {
            std::vector<Step> candidate(failing.begin(), failing.begin() + static_cast<std::ptrdiff_t>(start));
            candidate.insert(candidate.end(), failing.begin() + static_cast<std::ptrdiff_t>(std::min(start + chunk, failing.size())), failing.end());
            if (auto kept = stillFails(candidate)) {
                failing = *kept;
                parts = std::max<std::size_t>(parts - 1, 2);
                smaller = true;
                break;
            }
        }
        if (!smaller) {
            // Chunks were already single steps here, so no finer cut is left to try.
            if (parts >= failing.size())
                break;
            parts = std::min(failing.size(), parts * 2);
        }
    }
    return failing;
}

}
