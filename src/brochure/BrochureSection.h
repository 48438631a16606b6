#pragma once
// What the drink-menu editor gives each of its sections as it opens it: the kind of menu the section
// edits. Every choice a section shows or writes is that kind's own, so no section looks up which
// module is open.
#include <optional>

#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "common/Enumerations.h"
#include "models/Brochures.h"

class BrochureSection {
public:
    virtual ~BrochureSection() = default;

    // Given before the section's view loads; a style section also learns which of the two it is.
    void openAs(BrochureType kind, StyleSide side = StyleSide::printed)
    {
        editedKind_ = kind;
        side_ = side;
    }
    // The kind edited; none only for a section nobody opened as the editor does.
    std::optional<BrochureType> editedKind() const { return editedKind_; }
    StyleSide styleSide() const { return side_; }
    // The catalogue's rules of that kind; null where the catalogue lists none.
    const Brochures::Type* editedType() const
    {
        return editedKind_ ? brochure_draft_detail::catalogueType(*editedKind_) : nullptr;
    }

private:
    std::optional<BrochureType> editedKind_;
    StyleSide side_ = StyleSide::printed;
};
