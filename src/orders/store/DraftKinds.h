#pragma once
// The kinds of stored draft that have cloud drafts, described once: each kind's document type, and
// from it the name of its documents' folder (as the device's note and the store's changes name a
// kind), the kind of server order its cloud drafts are, and the section of a document's cloud draft.
#include <array>
#include <optional>
#include <string_view>
#include <type_traits>

#include "common/Enumerations.h"

struct SaveBrochuresOrder;
struct SaveTextileOrder;

enum class DraftKind { brochure, textile };

inline constexpr std::array<DraftKind, 2> draftKinds { DraftKind::brochure, DraftKind::textile };

template <DraftKind kind>
struct DraftDocument;
template <>
struct DraftDocument<DraftKind::brochure> {
    using type = SaveBrochuresOrder;
};
template <>
struct DraftDocument<DraftKind::textile> {
    using type = SaveTextileOrder;
};

template <class Document>
constexpr DraftKind draftKindOf()
{
    static_assert(std::is_same_v<Document, DraftDocument<DraftKind::brochure>::type>
        || std::is_same_v<Document, DraftDocument<DraftKind::textile>::type>);
    return std::is_same_v<Document, DraftDocument<DraftKind::textile>::type> ? DraftKind::textile : DraftKind::brochure;
}

// `function` called with std::type_identity of the kind's document type.
template <class Function>
decltype(auto) withDraftDocument(DraftKind kind, Function&& function)
{
    if (kind == DraftKind::textile)
        return function(std::type_identity<DraftDocument<DraftKind::textile>::type> {});
    return function(std::type_identity<DraftDocument<DraftKind::brochure>::type> {});
}

// The name of the kind's documents' folder ("SaveBrochuresOrder", "SaveTextileOrder").
std::string_view draftKindName(DraftKind kind);
std::optional<DraftKind> draftKindNamed(std::string_view name);
// The kind of the server's orders that the kind's cloud drafts are (models/OrderKey.h).
std::string_view serverKindOf(DraftKind kind);
// The kind of draft whose cloud drafts a delete naming `section` is for.
DraftKind draftKindOf(const SectionIdentifier& section);

// The section a delete of the document's cloud draft names: its drink-menu kind, or its textile
// application type.
template <class Document>
SectionIdentifier cloudSectionOf(const Document& document)
{
    if constexpr (draftKindOf<Document>() == DraftKind::textile)
        return SectionIdentifier::Textile { document.orderInformation.applicationType };
    else
        return SectionIdentifier::Brochure { document.menu.orderType };
}
