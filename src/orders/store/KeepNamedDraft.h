#pragma once
// "Guardar como" of an editor's draft, drink menu and textile order alike: the stored file, the order
// it is and the cloud draft it updates (NamedDrafts.h), and what the editor holds from then on.
#include <string>

#include "orders/store/DraftCloudLinks.h"
#include "orders/store/NamedDrafts.h"

// Keeps `kept`, the editor's draft as it was when the user asked, as `name` in the drafts folder
// (over the file of that name when `overwriting`, else only where none is). The file takes the order
// the draft is kept as and the number of the cloud draft it updates, if any, with whose that cloud
// draft is. Once written, the editor (`orderIdentity`, `heldDraftName`, `orderIdentifier`) holds that
// order, that name and that number. A write the disk refuses leaves the editor as it was. `sends`:
// the record of sends, which says whether a send of the editor's order is open.
template <class Editor, class Document>
StoreResult keepNamedDraft(OrderSendStates& sends, const DraftCloudLinks& links, Editor& editor, Document kept, const std::string& name,
    bool overwriting)
{
    const OrderDiskManager& store = links.store();
    const std::string fileName = name + "." + std::string(OrderDiskManager::fileExtension);
    kept.filename = name;
    KeptOverFound found;
    found.file = storedOrderKeptOver(store, kept, name);
    // The stored draft's cloud draft goes with its file, as the stored draft's order would take it.
    const std::optional<DraftCloudLinks::KeptCloudDraft> filesCloudDraft
        = found.file ? links.cloudDraftOfStoredDraft<Document>(fileName, found.file->key) : std::nullopt;
    const std::optional<DraftCloudLinks::KeptCloudDraft> editorsCloudDraft
        = links.cloudDraftEditorMayKeep<Document>(editor.orderIdentifier, orderKeyOf(kept).value_or(editor.orderIdentity.key));
    found.fileNamesCloudDraft = filesCloudDraft.has_value();
    found.editorHoldsCloudDraft = editorsCloudDraft.has_value();
    found.editorsCloudDraftIsNewer = filesCloudDraft && editorsCloudDraft && filesCloudDraft->number != editorsCloudDraft->number
        && !links.listedSince<Document>(filesCloudDraft->number, editorsCloudDraft->number);
    const KeptDraftChoice choice = keptDraftAs(sends, store, editor.orderIdentity, kept, name, editor.heldDraftName, found);
    std::optional<DraftCloudLinks::KeptCloudDraft> cloudDraft;
    switch (choice.cloudDraft) {
    case KeptCloudDraft::none:
        break;
    case KeptCloudDraft::files:
        cloudDraft = filesCloudDraft;
        break;
    case KeptCloudDraft::editors:
        cloudDraft = editorsCloudDraft;
        break;
    }
    setOrderIdentity(kept, choice.identity);
    kept.orderIdentifier = cloudDraft ? std::optional(cloudDraft->number) : std::nullopt;
    const std::optional<ServerAccount> owner = cloudDraft ? cloudDraft->owner : std::nullopt;
    const StoreResult written = overwriting ? store.overwrite(kept, fileName, OrderDiskManager::DirectoryName::draft, owner)
                                            : store.saveNew(name, kept, OrderDiskManager::DirectoryName::draft, owner);
    if (written) {
        editor.orderIdentity = choice.identity;
        editor.heldDraftName = name;
        editor.orderIdentifier = kept.orderIdentifier;
    }
    return written;
}
