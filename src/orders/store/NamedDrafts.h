#pragma once
// Which order a draft kept with "Guardar como" is (see models/OrderKey.h): the order of the stored
// draft it is kept over, the editor's own, or a deliberate copy of it that the editor holds from then
// on.
#include <optional>
#include <string>
#include <string_view>

#include "models/OrderKey.h"
#include "orders/store/OrderDiskManager.h"

// The identity of `kept`, the draft of the editor whose identity is `editor`, kept as `name` in the
// drafts folder by an editor that holds the named draft `heldName`:
// - over a stored draft, that draft's order, made into the kind and the bar `kept` is for: the
//   editor's own when the file holds it already, else the file's (its key, its copy, the keys of its
//   other bars and kinds), which the editor holds from then on;
// - under a name no file holds, the editor's order under the name it holds, or under the first name
//   an editor that holds none is kept as; under any other name a deliberate copy of it, for the same
//   bar and kind.
template <class Document>
OrderIdentity identityKeptAs(const OrderDiskManager& store, const OrderIdentity& editor, const Document& kept, std::string_view name,
    const std::optional<std::string>& heldName)
{
    const std::optional<OrderKind> kind = orderKindOf(kept);
    const std::optional<Document> stored
        = store.load<Document>(std::string(name) + "." + std::string(OrderDiskManager::fileExtension), OrderDiskManager::DirectoryName::draft);
    // A stored draft always reads with a key (OrderDiskManager::load).
    if (stored && stored->deviceOnly && stored->deviceOnly->orderKey) {
        OrderIdentity file = identityInRecord(*stored->deviceOnly, *stored->deviceOnly->orderKey, orderKindOf(*stored));
        if (kind)
            file.setKind(*kind);
        file.setBar(orderedBarOf(kept), orderedBarOf(*stored));
        return file.key == orderKeyOf(kept) ? editor : file;
    }
    if (!heldName || *heldName == name)
        return editor;
    OrderIdentity copy = editor;
    if (kind)
        copy.setKind(*kind);
    copy.becomeDeliberateCopy();
    return copy;
}
