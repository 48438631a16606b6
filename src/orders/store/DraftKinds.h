#pragma once
// The kinds of stored draft that have cloud drafts, described once: each kind's document type, and
// from it the name of its documents' folder (as the device's note and the store's changes name a
// kind), the kind of server order its cloud drafts are, and the section of a document's cloud draft.
// Every choice by kind is a switch over the two kinds, with no default: a third kind is a compile
// error wherever it is not handled, never a silent drink menu.
#include <array>
#include <cstdlib>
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

// The kind of a document type; no other type has one.
template <class Document>
struct DraftKindOfDocument;
template <>
struct DraftKindOfDocument<SaveBrochuresOrder> {
    static constexpr DraftKind kind = DraftKind::brochure;
};
template <>
struct DraftKindOfDocument<SaveTextileOrder> {
    static constexpr DraftKind kind = DraftKind::textile;
};

template <class Document>
constexpr DraftKind draftKindOf()
{
    return DraftKindOfDocument<Document>::kind;
}

// A value out of the enumeration's range: nothing may go on with it.
[[noreturn]] void unknownDraftKind(DraftKind kind);

// `function` called with std::type_identity of the kind's document type.
template <class Function>
decltype(auto) withDraftDocument(DraftKind kind, Function&& function)
{
    switch (kind) {
    case DraftKind::brochure:
        return function(std::type_identity<DraftDocument<DraftKind::brochure>::type> {});
    case DraftKind::textile:
        return function(std::type_identity<DraftDocument<DraftKind::textile>::type> {});
    }
    unknownDraftKind(kind);
}

// The name of the kind's documents' folder ("SaveBrochuresOrder", "SaveTextileOrder").
std::string_view draftKindName(DraftKind kind);
std::optional<DraftKind> draftKindNamed(std::string_view name);
// The kind of the server's orders that the kind's cloud drafts are (models/OrderKey.h).
std::string_view serverKindOf(DraftKind kind);
// The kind of draft whose cloud drafts a section names: a drink menu's, a textile order's; none for
// any other section, which has no drafts.
std::optional<DraftKind> draftKindOf(const SectionIdentifier& section);

// The section a delete of the document's cloud draft names: its drink-menu kind, or its textile
// application type.
SectionIdentifier cloudSectionOf(const SaveBrochuresOrder& document);
SectionIdentifier cloudSectionOf(const SaveTextileOrder& document);
