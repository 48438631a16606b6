#pragma once
// The drink-menu editor's scenes in the storyboard "Brochures".

// Registers the editor's container, the configuration form and the send screen (and the
// interface files of the form's tiles).
void registerBrochureScreensScenes();
