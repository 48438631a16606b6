#pragma once
// What the drink-menu price table and the volume picker share: a row of the price table and the
// role through which the table hands the picker a row and the callback that stores a volume.
// The table opens the picker with its segue to the scene of `VolumeEditing::storyboardName` and
// `VolumeEditing::storyboardIdentifier`, and fills the role while it prepares that segue.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "models/HashedResource.h"

// One row of the price table; volumes in centilitres.
struct PriceRow {
    std::int64_t productIdentifier = 0;   // the format's identifier
    std::optional<HashedResource> productImage;
    bool isHighlightable = false;
    std::int64_t highlightablePosition = 0;
    std::int64_t brandIdentifier = 0;   // the product's identifier
    std::string productName;            // the format's name
    std::string brandName;              // the product's name
    std::int64_t position = 0;
    bool isVolumeEditable = false;
    std::optional<std::int64_t> volume;
    std::optional<std::int64_t> minimumVolume;
    std::optional<std::int64_t> maximumVolume;
    double mainPrice = 0;
    std::optional<double> secondaryPrice;
};

class VolumeEditing {
public:
    static constexpr const char* storyboardName = "Brochures";
    static constexpr const char* storyboardIdentifier = "VolumeEditorViewController";

    // Stores the chosen volume (none for "Vacío") for the row; true when it was stored.
    using ChangeVolumeHandler = std::function<bool(std::optional<std::int64_t> volume, const PriceRow& row)>;

    virtual ~VolumeEditing() = default;

    // Both set before the picker's view loads; the row goes back to the handler unchanged.
    std::optional<PriceRow> product;
    ChangeVolumeHandler changeVolumeHandler;
};
