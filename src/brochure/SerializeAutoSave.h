#pragma once
// What the drink-menu editor's sections share with their container: copying pending input into
// the draft before the container changes section, and the autosave of the draft.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brochure/document/BrochureAutosaveFile.h"
#include "brochure/document/SaveBrochuresOrder.h"
#include "orders/sendstates/OrderSendStates.h"
#include "platform/foundation/FileIO.h"

class BrochureIntermediateData;

// A section screen that can copy its pending input into the shared draft.
class SerializeAutoSave {
public:
    virtual ~SerializeAutoSave() = default;
    virtual void saveToDraft() = 0;
};

// Writes the shared draft, incomplete or not, as a menu of the open kind that keeps the user's
// choices as they are, every kind's, with its order key and under the name of the named draft the
// editor holds, to the Documents file "temporalBrochure"; true when the file was written. When the disk
// refuses it, "AutosaveFailed" is posted with its cause, so that the editor tells the user.
foundation::WriteResult saveAutosaveDraft();

// The autosave as the editor left it, for the editor to restore: nothing when there is none. One
// that cannot be read is never replaced by a new draft: it is moved aside in the Documents folder,
// under the name given in `unreadableKeptAs` (none when the folder refused even that).
struct AutosaveRead {
    std::optional<SaveBrochuresOrder> order;
    bool unreadable = false;
    std::optional<std::string> unreadableKeptAs;
};
AutosaveRead readAutosaveDraft();

// The drink-menu editor's copies of the order `key`, by what a send to print of each would hold:
// the autosave, which the editor restores when it opens, and the draft in memory, which it shows
// when there is none. Reading them changes nothing.
std::vector<OrderDigest> editorCopiesOf(const OrderKey& key);

// A fresh draft for a stored menu read back into the editor (BrochureIntermediateData::load), which
// changes only what the menu's kind shows: it holds the user's switches as the editor holds them,
// those of its draft or, where the editor has held none in this run, of its autosave, and those the
// editor shows at first without either. Reading them changes nothing.
std::shared_ptr<BrochureIntermediateData> draftToReadBackInto();
