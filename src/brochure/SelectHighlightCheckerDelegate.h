#pragma once
// What a selectable beer-format tile asks its owner: to select or deselect the tile's (format,
// brand) pair, and whether that pair is selected. The brochure draft and the brand list screen
// answer it.
#include <cstdint>
#include <optional>

class SelectHighlightCheckerDelegate {
public:
    virtual ~SelectHighlightCheckerDelegate() = default;

    // Makes the change; true when it was made.
    virtual bool setFormatSelected(bool selected, std::int64_t formatId, std::int64_t productId) = 0;
    // The current state; nothing when the owner does not know the pair.
    virtual std::optional<bool> isFormatSelected(std::int64_t formatId, std::int64_t productId) = 0;
};
