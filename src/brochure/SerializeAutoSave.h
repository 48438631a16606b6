#pragma once
// What the drink-menu editor's sections share with their container: copying pending input into
// the draft before the container changes section, and the autosave of the draft.
#include <optional>

#include "platform/foundation/FileIO.h"
#include "platform/json/Date.h"

class BrochureIntermediateData;

// A section screen that can copy its pending input into the shared draft.
class SerializeAutoSave {
public:
    virtual ~SerializeAutoSave() = default;
    virtual void saveToDraft() = 0;
};

// Writes the shared draft, incomplete or not, with the stored file it stands for, to the Documents
// file "temporalBrochure"; true when the file was written. When the disk refuses it, "AutosaveFailed" is posted with its cause, so
// that the editor tells the user.
foundation::WriteResult saveAutosaveDraft();

// Puts the mark of an unanswered send (none takes it away) on the draft's order wherever it is
// kept: the draft, its autosave while it is the shared draft, and the stored file it stands for.
// `sending`: the request is about to leave, and the autosave must hold the mark even if it had
// been removed; otherwise a removed autosave (the order was sent) stays removed.
void keepUnansweredSend(BrochureIntermediateData& draft, const std::optional<json::Date>& mark, bool sending);
