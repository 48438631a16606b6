#pragma once
// Which order a draft kept with "Guardar como" is (the rule is in models/OrderKey.h): the editor's
// own, the order of the stored draft it is kept over, or a deliberate copy of it that the editor holds
// from then on. One table decides it, by how the sends of the editor's order stand, the name the
// editor holds and the stored draft the name holds.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/OrderKey.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/OrderDiskManager.h"

// How the sends of an order stand for a draft kept as it.
enum class KeptOrderSends {
    none,         // nothing of it went, nor waits to go
    waiting,      // sent without network: it waits in the outbox
    unanswered,   // a send may have placed it and the user saw no success of it, or the record cannot say
    placed,       // placed, and the user saw the success
};
inline constexpr std::size_t keptOrderSendsCount = static_cast<std::size_t>(KeptOrderSends::placed) + 1;

// The name the editor holds, against the name the draft is kept as.
enum class KeptName {
    none,    // the editor holds no name yet
    same,    // the editor holds this name
    other,   // the editor holds another name
};
inline constexpr std::size_t keptNameCount = static_cast<std::size_t>(KeptName::other) + 1;

// The stored draft the name holds, as the kept draft's kind and bar read it.
enum class KeptOverFile {
    none,                // no stored draft of that name
    sameOrder,           // one that holds the editor's order
    anotherNothingSent,  // another order: by how its sends stand
    anotherWaiting,
    anotherUnanswered,
    anotherPlaced,
};
inline constexpr std::size_t keptOverFileCount = static_cast<std::size_t>(KeptOverFile::anotherPlaced) + 1;

// The order the kept draft is.
enum class KeptAs {
    editors,          // the editor's own order
    files,            // the stored draft's order, made into the kind and the bar kept
    deliberateCopy,   // an order of its own, for the same bar and kind (OrderIdentity::becomeDeliberateCopy)
};

namespace nameddrafts_detail {
// One row per name the editor holds, one cell per stored draft in the order of KeptOverFile; a row
// too short or too long does not compile.
template <class... Cells>
constexpr std::array<KeptAs, keptOverFileCount> row(Cells... cells)
{
    static_assert(sizeof...(Cells) == keptOverFileCount, "one cell for every stored draft");
    return {cells...};
}
using Rows = std::array<std::array<KeptAs, keptOverFileCount>, keptNameCount>;
}

// Every case, indexed by the sends of the editor's order, the name it holds and the stored draft
// kept over. While a send of the editor's order is open (it waits in the outbox, or may have placed
// the order unseen) the kept draft stays that order, whatever the name and the file, even over a
// file whose own order has an open send (one order is kept, and it is the one the editor sent).
// Otherwise a file's order is taken over (kept back as "A" after "B", it is A's order again), and a
// deliberate copy is made only under a new name no file holds. A placed order whose success the user
// saw is no open send: whatever its key, a copy holding what it placed asks.
inline constexpr auto keptAsTable = [] {
    using nameddrafts_detail::row;
    using nameddrafts_detail::Rows;
    constexpr KeptAs editors = KeptAs::editors;
    constexpr KeptAs files = KeptAs::files;
    constexpr KeptAs copy = KeptAs::deliberateCopy;
    // Columns: no file; the editor's order; another order with nothing sent, waiting, unanswered, placed.
    const Rows notOpen {
        /* no name */ row(editors, editors, files, files, files, files),
        /* this name */ row(editors, editors, files, files, files, files),
        /* another name */ row(copy, editors, files, files, files, files),
    };
    const Rows open {
        /* no name */ row(editors, editors, editors, editors, editors, editors),
        /* this name */ row(editors, editors, editors, editors, editors, editors),
        /* another name */ row(editors, editors, editors, editors, editors, editors),
    };
    // Rows in the order of KeptOrderSends: nothing sent, waiting, unanswered, placed.
    return std::array<Rows, keptOrderSendsCount> { notOpen, open, open, notOpen };
}();

constexpr KeptAs keptAs(KeptOrderSends editors, KeptName name, KeptOverFile file)
{
    return keptAsTable[static_cast<std::size_t>(editors)][static_cast<std::size_t>(name)][static_cast<std::size_t>(file)];
}

// A file's order is taken only where there is a file, and a copy made only where there is none.
static_assert([] {
    for (const auto& rows : keptAsTable) {
        for (const auto& cells : rows) {
            for (std::size_t file = 0; file < keptOverFileCount; ++file) {
                const bool none = static_cast<KeptOverFile>(file) == KeptOverFile::none;
                if ((cells[file] == KeptAs::files && none) || (cells[file] == KeptAs::deliberateCopy && !none))
                    return false;
            }
        }
    }
    return true;
}());

// How the sends of the order `key` stand, as documents of the kind `Document` keep it: by the record
// of sends, and the outbox files that hold it. A record that cannot say is taken for an open send:
// keeping a draft never cuts it from a send that may be there.
template <class Document>
KeptOrderSends sendsOfKeptOrder(const OrderDiskManager& store, const OrderKey& key)
{
    const OrderSendStates::OwnSendsReading own = OrderSendStates::shared().ownSendsOf(key, OrderContent<Document>::digestForm);
    if (own.problem || own.sends == OrderSendStates::OwnSends::open)
        return KeptOrderSends::unanswered;
    using Folder = OrderDiskManager::DirectoryName;
    for (const OrderDiskManager::StoredOrderFileInfo& file :
        store.listFiles<Document>(Folder::outbox).value_or(std::vector<OrderDiskManager::StoredOrderFileInfo> {})) {
        const std::optional<Document> waiting = store.load<Document>(file.fileName, Folder::outbox);
        if (waiting && orderKeyOf(*waiting) == key)
            return KeptOrderSends::waiting;
    }
    return own.sends == OrderSendStates::OwnSends::settled ? KeptOrderSends::placed : KeptOrderSends::none;
}

// A stored draft of another order, by how that order's sends stand.
constexpr KeptOverFile anotherOrdersFile(KeptOrderSends sends)
{
    switch (sends) {
    case KeptOrderSends::none:
        return KeptOverFile::anotherNothingSent;
    case KeptOrderSends::waiting:
        return KeptOverFile::anotherWaiting;
    case KeptOrderSends::unanswered:
        return KeptOverFile::anotherUnanswered;
    case KeptOrderSends::placed:
        return KeptOverFile::anotherPlaced;
    }
    return KeptOverFile::anotherUnanswered;
}

// The order of the draft stored as `name` in the drafts folder, made into the kind and the bar `kept`
// is for (its key, its copy, the keys of its other bars and kinds); none when no draft is stored so.
template <class Document>
std::optional<OrderIdentity> storedOrderKeptOver(const OrderDiskManager& store, const Document& kept, std::string_view name)
{
    const std::optional<Document> stored
        = store.load<Document>(std::string(name) + "." + std::string(OrderDiskManager::fileExtension), OrderDiskManager::DirectoryName::draft);
    // A stored draft always reads with a key (OrderDiskManager::load).
    if (!stored || !stored->deviceOnly || !stored->deviceOnly->orderKey)
        return std::nullopt;
    OrderIdentity file = identityInRecord(*stored->deviceOnly, *stored->deviceOnly->orderKey, orderKindOf(*stored));
    if (const std::optional<OrderKind> kind = orderKindOf(kept))
        file.setKind(*kind);
    file.setBar(orderedBarOf(kept), orderedBarOf(*stored));
    return file;
}

// The identity of `kept`, the draft of the editor whose identity is `editor`, kept as `name` in the
// drafts folder by an editor that holds the named draft `heldName`, over the stored draft whose order
// is `file` (storedOrderKeptOver), as keptAsTable decides.
template <class Document>
OrderIdentity identityKeptAs(const OrderDiskManager& store, const OrderIdentity& editor, const Document& kept, std::string_view name,
    const std::optional<std::string>& heldName, const std::optional<OrderIdentity>& file)
{
    const OrderKey editorsOrder = orderKeyOf(kept).value_or(editor.key);
    const KeptName held = !heldName ? KeptName::none : *heldName == name ? KeptName::same : KeptName::other;
    KeptOverFile over = KeptOverFile::none;
    if (file && file->key == editorsOrder) {
        over = KeptOverFile::sameOrder;
    } else if (file) {
        over = anotherOrdersFile(sendsOfKeptOrder<Document>(store, file->key));
    }
    switch (keptAs(sendsOfKeptOrder<Document>(store, editorsOrder), held, over)) {
    case KeptAs::editors:
        break;
    case KeptAs::files:
        return *file;
    case KeptAs::deliberateCopy: {
        OrderIdentity copy = editor;
        if (const std::optional<OrderKind> kind = orderKindOf(kept))
            copy.setKind(*kind);
        copy.becomeDeliberateCopy();
        return copy;
    }
    }
    return editor;
}

template <class Document>
OrderIdentity identityKeptAs(const OrderDiskManager& store, const OrderIdentity& editor, const Document& kept, std::string_view name,
    const std::optional<std::string>& heldName)
{
    return identityKeptAs(store, editor, kept, name, heldName, storedOrderKeptOver(store, kept, name));
}
