#pragma once
// What the drink-menu editor's sections share with their container: copying pending input into
// the draft before the container changes section, and the autosave of the draft.

// A section screen that can copy its pending input into the shared draft.
class SerializeAutoSave {
public:
    virtual ~SerializeAutoSave() = default;
    virtual void saveToDraft() = 0;
};

// Writes the shared draft, incomplete or not, to the Documents file "temporalBrochure".
// True when the file was written.
bool saveAutosaveDraft();
