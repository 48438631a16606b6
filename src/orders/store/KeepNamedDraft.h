#pragma once
// "Guardar como" of an editor's draft, drink menu and textile order alike: the stored file, the order
// it is (NamedDrafts.h), the cloud draft it updates, and what the editor holds from then on.
#include <string>

#include "orders/store/DraftCloudLinks.h"
#include "orders/store/NamedDrafts.h"

// Keeps `kept`, the editor's draft as it was when the user asked, as `name` in the drafts folder
// (over the file of that name when `overwriting`, else only where none is). The file takes the order
// the draft is kept as, and the number of the cloud draft it updates, if any: over a stored draft,
// that draft's, whichever order the kept draft is (one name, one cloud draft). Once written, the
// editor (`orderIdentity`, `heldDraftName`, `orderIdentifier`) holds that order, that name and that
// number. A write the disk refuses leaves the editor as it was.
template <class Editor, class Document>
StoreResult keepNamedDraft(const DraftCloudLinks& links, Editor& editor, Document kept, const std::string& name, bool overwriting)
{
    const OrderDiskManager& store = links.store();
    const std::string fileName = name + "." + std::string(OrderDiskManager::fileExtension);
    kept.filename = name;
    const std::optional<OrderIdentity> stored = storedOrderKeptOver(store, kept, name);
    const OrderIdentity identity = identityKeptAs(store, editor.orderIdentity, kept, name, editor.heldDraftName, stored);
    // The stored draft's cloud draft goes with its file, as the stored draft's order would take it.
    setOrderIdentity(kept, stored.value_or(identity));
    kept.orderIdentifier = links.numberKeptBySaveAs(fileName, kept, EditorsCloudDraft { editor.orderIdentifier, editor.heldDraftName });
    setOrderIdentity(kept, identity);
    const StoreResult written = overwriting ? store.overwrite(kept, fileName, OrderDiskManager::DirectoryName::draft)
                                            : store.saveNew(name, kept, OrderDiskManager::DirectoryName::draft);
    if (written) {
        editor.orderIdentity = identity;
        editor.heldDraftName = name;
        editor.orderIdentifier = kept.orderIdentifier;
    }
    return written;
}
