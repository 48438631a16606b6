#pragma once
// What the drink-menu editor's sections share with their container: copying pending input into
// the draft before the container changes section, and the autosave of the draft.
#include "platform/foundation/FileIO.h"

// A section screen that can copy its pending input into the shared draft.
class SerializeAutoSave {
public:
    virtual ~SerializeAutoSave() = default;
    virtual void saveToDraft() = 0;
};

// Writes the shared draft, incomplete or not, to the Documents file "temporalBrochure"; true when
// the file was written. When the disk refuses it, "AutosaveFailed" is posted with its cause, so
// that the editor tells the user.
foundation::WriteResult saveAutosaveDraft();
