#pragma once
// Which order a draft kept with "Guardar como" is (see models/OrderKey.h): the editor's own, or a
// deliberate copy of it that the editor holds from then on.
#include <optional>
#include <string>
#include <string_view>

#include "models/OrderKey.h"
#include "orders/store/OrderDiskManager.h"

// Whether `kept`, the editor's draft kept as `name` in the drafts folder, stays the editor's order:
// under the name the editor holds (`heldName`), from an editor that holds none yet, or over a stored
// draft that holds the editor's order already. Under any other name it is a deliberate copy.
template <class Document>
bool keptAsEditorsOrder(const OrderDiskManager& store, const Document& kept, std::string_view name, const std::optional<std::string>& heldName)
{
    if (!heldName || *heldName == name)
        return true;
    const std::optional<Document> stored
        = store.load<Document>(std::string(name) + "." + std::string(OrderDiskManager::fileExtension), OrderDiskManager::DirectoryName::draft);
    return stored && orderKeyOf(*stored) && orderKeyOf(*stored) == orderKeyOf(kept);
}

// The identity of `kept`, built from the editor whose identity is `editor`, once kept as `name`: the
// editor's, or a deliberate copy of the order for the same bar and kind of document.
template <class Document>
OrderIdentity identityKeptAs(const OrderDiskManager& store, const OrderIdentity& editor, const Document& kept, std::string_view name,
    const std::optional<std::string>& heldName)
{
    if (keptAsEditorsOrder(store, kept, name, heldName))
        return editor;
    OrderIdentity copy = editor;
    if (const std::optional<OrderKind> kind = orderKindOf(kept))
        copy.setKind(*kind);
    copy.becomeDeliberateCopy();
    return copy;
}
