/*
 * Answers what a kind of draft is called, on the device and on the server, by turning the run-time
 * kind into its document type and reading that type's StoredOrderKind constants. The way back from
 * a name tries the kinds in turn, and the way from a section is a visit with one overload per
 * alternative. The sections built from documents lead back through draftKindOf to the kind of the
 * same document.
 */
#include "orders/store/DraftKinds.h"

#include <iostream>
#include <variant>

#include "brochure/document/SaveBrochuresOrder.h"
#include "orders/store/OrderDiskManager.h"
#include "textile/document/SaveTextileOrder.h"

void unknownDraftKind(DraftKind kind)
{
    // std::endl flushes the message before the abort, which does not itself promise to flush open
    // streams.
    std::clog << "Fatal error: a kind of draft out of range: " << static_cast<int>(kind) << std::endl;
    std::abort();
}

std::string_view draftKindName(DraftKind kind)
{
    return withDraftDocument(kind, []<class Document>(std::type_identity<Document>) { return StoredOrderKind<Document>::typeName; });
}

std::optional<DraftKind> draftKindNamed(std::string_view name)
{
    // The comparison is exact, capitals included; a name of no kind gives nullopt, which the
    // caller has to handle.
    for (const DraftKind kind : draftKinds) {
        if (draftKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

std::string_view serverKindOf(DraftKind kind)
{
    return withDraftDocument(kind, []<class Document>(std::type_identity<Document>) { return StoredOrderKind<Document>::serverKind; });
}

namespace {

// Each section's kind of draft, spelled out: a new section is a compile error here.
struct KindOfSection {
    std::optional<DraftKind> operator()(const SectionIdentifier::Brochure&) const { return DraftKind::brochure; }
    std::optional<DraftKind> operator()(const SectionIdentifier::Textile&) const { return DraftKind::textile; }
    std::optional<DraftKind> operator()(const SectionIdentifier::Promotion&) const { return std::nullopt; }
    std::optional<DraftKind> operator()(const SectionIdentifier::SellingSheet&) const { return std::nullopt; }
    std::optional<DraftKind> operator()(const SectionIdentifier::Activations&) const { return std::nullopt; }
    std::optional<DraftKind> operator()(const SectionIdentifier::rrss&) const { return std::nullopt; }
};

}

std::optional<DraftKind> draftKindOf(const SectionIdentifier& section)
{
    return std::visit(KindOfSection {}, section.value);
}

SectionIdentifier cloudSectionOf(const SaveBrochuresOrder& document)
{
    return SectionIdentifier::Brochure { document.menu.orderType };
}

SectionIdentifier cloudSectionOf(const SaveTextileOrder& document)
{
    return SectionIdentifier::Textile { document.orderInformation.applicationType };
}
