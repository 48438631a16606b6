#pragma once
// What a draft kept with "Guardar como" is (the rule is in models/OrderKey.h): the editor's own
// order, the order of the stored draft it is kept over, or a deliberate copy of it that the editor
// holds from then on; and the cloud draft it updates: the stored draft's, the one the editor holds,
// or none. One table decides both, by whether a send of the editor's order is open, the named draft
// the editor holds and the stored draft the name holds.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/OrderKey.h"
#include "orders/sendstates/OrderSendStates.h"
#include "orders/store/OrderDiskManager.h"

// Whether a send of the editor's order is open: it waits in the outbox, or it left and may have
// placed the order with no success the user saw (unanswered, placed unseen, or the record cannot
// say). A placed order whose success the user saw is no open send.
enum class KeptOrderSends { noneOpen, open };
inline constexpr std::size_t keptOrderSendsCount = static_cast<std::size_t>(KeptOrderSends::open) + 1;

// The named draft the editor holds, against the name the draft is kept as.
enum class KeptName {
    own,                        // this name, or none yet (the editor gives its order the first name it
                                // is kept under), with no cloud draft a keep of the editor's order may keep
    sameInTheCloud,             // this name, and its cloud draft, which a keep of the editor's order may
                                // keep (opened from "Pedidos", or numbered since: see
                                // DraftCloudLinks::cloudDraftEditorMayKeep)
    sameInTheNewerCloudDraft,   // the same, and the stored draft of this name names another cloud draft,
                                // which the device has not seen listed since it saw the editor's: one
                                // an update from elsewhere replaced by the editor's, as far as it can tell
    other,                      // another name
};
inline constexpr std::size_t keptNameCount = static_cast<std::size_t>(KeptName::other) + 1;

// The stored draft the name holds, as the kept draft's kind and bar read it, and whether it names a
// cloud draft.
enum class KeptOverFile {
    none,                     // no stored draft of that name
    sameOrder,                // one that holds the editor's order, naming no cloud draft
    sameOrderInTheCloud,      // one that holds the editor's order, naming its cloud draft
    anotherOrder,             // another order's, naming no cloud draft (never uploaded, or made the
                              // device's own when its cloud draft went elsewhere)
    anotherOrderInTheCloud,   // another order's, naming its cloud draft
};

// The order the kept draft is.
enum class KeptAs {
    editors,          // the editor's own order
    files,            // the stored draft's order, made into the kind and the bar kept
    deliberateCopy,   // an order of its own, for the same bar and kind (OrderIdentity::becomeDeliberateCopy)
};

// The cloud draft the kept draft updates when it goes: none (it goes as a new one), the one the
// stored draft names, or the one the editor holds.
enum class KeptCloudDraft { none, files, editors };

// What the kept draft is.
struct KeptDraft {
    KeptAs order = KeptAs::editors;
    KeptCloudDraft cloudDraft = KeptCloudDraft::none;

    friend constexpr bool operator==(const KeptDraft&, const KeptDraft&) = default;
};

namespace nameddrafts_detail {
// What the kept draft is over each stored draft, for one editor: a cell for each, named after it.
struct KeptOver {
    KeptDraft none, sameOrder, sameOrderInTheCloud, anotherOrder, anotherOrderInTheCloud;
};

constexpr KeptDraft KeptOver::*cellOf(KeptOverFile file)
{
    switch (file) {
    case KeptOverFile::none:
        return &KeptOver::none;
    case KeptOverFile::sameOrder:
        return &KeptOver::sameOrder;
    case KeptOverFile::sameOrderInTheCloud:
        return &KeptOver::sameOrderInTheCloud;
    case KeptOverFile::anotherOrder:
        return &KeptOver::anotherOrder;
    case KeptOverFile::anotherOrderInTheCloud:
        return &KeptOver::anotherOrderInTheCloud;
    }
    return nullptr;
}

// One row for each name the editor holds, in the order of KeptName.
using Rows = std::array<KeptOver, keptNameCount>;
}

// Every case, indexed by the sends of the editor's order, the named draft the editor holds and the
// stored draft kept over.
// The order. While a send of the editor's order is open (it waits in the outbox, or may have placed
// the order unseen) the kept draft stays that order, whatever the name and the file, even over a
// file whose own order has an open send (one order is kept, and it is the one the editor sent).
// Otherwise a file's order is taken over (kept back as "A" after "B", it is A's order again), and a
// deliberate copy is made only under a new name no file holds. A placed order whose success the user
// saw is no open send: whatever its key, a copy holding what it placed asks. How the sends of the
// file's own order stand changes none of this.
// The cloud draft. Over a stored draft that names one, that one, whichever order the kept draft is:
// one name, one cloud draft. Otherwise the cloud draft the editor holds under the name it is kept as
// (opened from "Pedidos" and kept as itself, also over a stored draft of that name that names none:
// one made the device's own when its cloud draft went elsewhere, or never uploaded); the draft is
// then that cloud draft's order, the editor's. So it is, too, over a stored draft whose cloud draft
// the device has not seen listed since the editor's (a list that searched, or none since): that one
// was replaced by the editor's, and the name keeps one cloud draft whichever list the device last
// took. None under another name: a copy is a new cloud draft.
inline constexpr auto keptDraftTable = [] {
    using nameddrafts_detail::KeptOver;
    using nameddrafts_detail::Rows;
    constexpr KeptDraft editors { KeptAs::editors, KeptCloudDraft::none };
    constexpr KeptDraft files { KeptAs::files, KeptCloudDraft::none };
    constexpr KeptDraft copy { KeptAs::deliberateCopy, KeptCloudDraft::none };
    constexpr KeptDraft editorsOverTheFilesCloudDraft { KeptAs::editors, KeptCloudDraft::files };
    constexpr KeptDraft filesWithItsCloudDraft { KeptAs::files, KeptCloudDraft::files };
    constexpr KeptDraft editorsWithTheirCloudDraft { KeptAs::editors, KeptCloudDraft::editors };
    constexpr KeptOver theEditorsCloudDraft { .none = editorsWithTheirCloudDraft, .sameOrder = editorsWithTheirCloudDraft,
        .sameOrderInTheCloud = editorsWithTheirCloudDraft, .anotherOrder = editorsWithTheirCloudDraft,
        .anotherOrderInTheCloud = editorsWithTheirCloudDraft };
    const Rows noneOpen {
        /* own name */ KeptOver { .none = editors, .sameOrder = editors, .sameOrderInTheCloud = editorsOverTheFilesCloudDraft,
            .anotherOrder = files, .anotherOrderInTheCloud = filesWithItsCloudDraft },
        /* its cloud draft */ KeptOver { .none = editorsWithTheirCloudDraft, .sameOrder = editorsWithTheirCloudDraft,
            .sameOrderInTheCloud = editorsOverTheFilesCloudDraft, .anotherOrder = editorsWithTheirCloudDraft,
            .anotherOrderInTheCloud = filesWithItsCloudDraft },
        /* its newer cloud draft */ theEditorsCloudDraft,
        /* another name */ KeptOver { .none = copy, .sameOrder = editors, .sameOrderInTheCloud = editorsOverTheFilesCloudDraft,
            .anotherOrder = files, .anotherOrderInTheCloud = filesWithItsCloudDraft },
    };
    const KeptOver openUnderAnyName { .none = editors, .sameOrder = editors, .sameOrderInTheCloud = editorsOverTheFilesCloudDraft,
        .anotherOrder = editors, .anotherOrderInTheCloud = editorsOverTheFilesCloudDraft };
    const Rows open {
        /* own name */ openUnderAnyName,
        /* its cloud draft */ KeptOver { .none = editorsWithTheirCloudDraft, .sameOrder = editorsWithTheirCloudDraft,
            .sameOrderInTheCloud = editorsOverTheFilesCloudDraft, .anotherOrder = editorsWithTheirCloudDraft,
            .anotherOrderInTheCloud = editorsOverTheFilesCloudDraft },
        /* its newer cloud draft */ theEditorsCloudDraft,
        /* another name */ openUnderAnyName,
    };
    // Rows in the order of KeptOrderSends: none open, open.
    return std::array<Rows, keptOrderSendsCount> { noneOpen, open };
}();

constexpr KeptDraft keptDraft(KeptOrderSends editors, KeptName name, KeptOverFile file)
{
    return keptDraftTable[static_cast<std::size_t>(editors)][static_cast<std::size_t>(name)].*nameddrafts_detail::cellOf(file);
}

// A file's order and its cloud draft are taken only where there is a file (that names one, not
// replaced by the editor's), a copy made only where there is none, and the editor's cloud draft kept
// only under its own name.
static_assert([] {
    constexpr KeptOverFile everyFile[] = { KeptOverFile::none, KeptOverFile::sameOrder, KeptOverFile::sameOrderInTheCloud,
        KeptOverFile::anotherOrder, KeptOverFile::anotherOrderInTheCloud };
    for (std::size_t sends = 0; sends < keptOrderSendsCount; ++sends) {
        for (std::size_t name = 0; name < keptNameCount; ++name) {
            for (const KeptOverFile file : everyFile) {
                const KeptDraft cell = keptDraft(static_cast<KeptOrderSends>(sends), static_cast<KeptName>(name), file);
                const bool none = file == KeptOverFile::none;
                const bool inTheCloud = file == KeptOverFile::sameOrderInTheCloud || file == KeptOverFile::anotherOrderInTheCloud;
                if ((cell.order == KeptAs::files && none) || (cell.order == KeptAs::deliberateCopy && !none))
                    return false;
                const bool editorsNewer = static_cast<KeptName>(name) == KeptName::sameInTheNewerCloudDraft;
                if ((cell.cloudDraft == KeptCloudDraft::files) != (inTheCloud && !editorsNewer))
                    return false;
                if (cell.cloudDraft == KeptCloudDraft::editors && static_cast<KeptName>(name) != KeptName::sameInTheCloud && !editorsNewer)
                    return false;
            }
        }
    }
    return true;
}());

// Whether a send of the order `key` is open, as documents of the kind `Document` keep it: by the
// record of sends `sends`, and the outbox files that hold it. A record that cannot say is taken for
// an open send: keeping a draft never cuts it from a send that may be there.
template <class Document>
KeptOrderSends sendsOfKeptOrder(OrderSendStates& sends, const OrderDiskManager& store, const OrderKey& key)
{
    const OrderSendStates::OwnSendsReading own = sends.ownSendsOf(key, OrderContent<Document>::digestForm);
    if (own.problem || own.sends == OrderSendStates::OwnSends::open)
        return KeptOrderSends::open;
    using Folder = OrderDiskManager::DirectoryName;
    for (const OrderDiskManager::StoredOrderFileInfo& file :
        store.listFiles<Document>(Folder::outbox).value_or(std::vector<OrderDiskManager::StoredOrderFileInfo> {})) {
        const std::optional<Document> waiting = store.load<Document>(file.fileName, Folder::outbox);
        if (waiting && orderKeyOf(*waiting) == key)
            return KeptOrderSends::open;
    }
    return KeptOrderSends::noneOpen;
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

// What "Guardar como" finds where it keeps a draft: the stored draft of the name (its order, made
// into the kind and the bar kept: storedOrderKeptOver) and whether it names a cloud draft the kept
// draft may update; whether the editor holds a cloud draft that a keep of its order may keep; and
// whether the device saw that one listed after the last list that held the file's (replaced by it).
struct KeptOverFound {
    std::optional<OrderIdentity> file;
    bool fileNamesCloudDraft = false;
    bool editorHoldsCloudDraft = false;
    bool editorsCloudDraftIsNewer = false;
};

// The kept draft: the order it is, and the cloud draft it updates.
struct KeptDraftChoice {
    OrderIdentity identity;
    KeptCloudDraft cloudDraft = KeptCloudDraft::none;
};

// `kept`, the draft of the editor whose identity is `editor`, kept as `name` in the drafts folder by
// an editor that holds the named draft `heldName`, over what the keep found there, as keptDraftTable
// decides; the sends of the editor's order as the record of sends `sends` has them.
template <class Document>
KeptDraftChoice keptDraftAs(OrderSendStates& sends, const OrderDiskManager& store, const OrderIdentity& editor, const Document& kept,
    std::string_view name, const std::optional<std::string>& heldName, const KeptOverFound& found)
{
    const OrderKey editorsOrder = orderKeyOf(kept).value_or(editor.key);
    KeptName held = KeptName::own;
    if (heldName && *heldName != name)
        held = KeptName::other;
    else if (heldName && found.editorHoldsCloudDraft)
        held = found.fileNamesCloudDraft && found.editorsCloudDraftIsNewer ? KeptName::sameInTheNewerCloudDraft : KeptName::sameInTheCloud;
    KeptOverFile over = KeptOverFile::none;
    if (found.file && found.file->key == editorsOrder)
        over = found.fileNamesCloudDraft ? KeptOverFile::sameOrderInTheCloud : KeptOverFile::sameOrder;
    else if (found.file)
        over = found.fileNamesCloudDraft ? KeptOverFile::anotherOrderInTheCloud : KeptOverFile::anotherOrder;
    const KeptDraft decided = keptDraft(sendsOfKeptOrder<Document>(sends, store, editorsOrder), held, over);
    KeptDraftChoice choice { editor, decided.cloudDraft };
    switch (decided.order) {
    case KeptAs::editors:
        break;
    case KeptAs::files:
        choice.identity = *found.file;
        break;
    case KeptAs::deliberateCopy:
        if (const std::optional<OrderKind> kind = orderKindOf(kept))
            choice.identity.setKind(*kind);
        choice.identity.becomeDeliberateCopy();
        break;
    }
    return choice;
}
