#pragma once
// What the local server checks of a poster order before it takes it, as the real server does: the
// poster exists in the catalogue, and every format and language sent is one of that poster's.
#include <optional>
#include <string>

struct PosterOrderRefusal {
    std::string field;     // the key of the answer's "errors" map
    std::string message;
};

// Nothing when the order suits the catalogue's posters, or when either text is not JSON.
std::optional<PosterOrderRefusal> posterOrderRefusal(const std::string& catalogue, const std::string& order);
