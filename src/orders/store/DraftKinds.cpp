#include "orders/store/DraftKinds.h"

#include "brochure/document/SaveBrochuresOrder.h"
#include "orders/store/OrderDiskManager.h"
#include "textile/document/SaveTextileOrder.h"

std::string_view draftKindName(DraftKind kind)
{
    return withDraftDocument(kind, []<class Document>(std::type_identity<Document>) { return StoredOrderKind<Document>::typeName; });
}

std::optional<DraftKind> draftKindNamed(std::string_view name)
{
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

DraftKind draftKindOf(const SectionIdentifier& section)
{
    return section.is<SectionIdentifier::Textile>() ? DraftKind::textile : DraftKind::brochure;
}
