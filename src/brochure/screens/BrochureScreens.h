#pragma once
// The drink-menu editor's scenes in the storyboard "Brochures".

// Registers the editor's container, the configuration form and the send screen (and the
// interface files of the form's tiles), and joins the editor's draft to the shared owner of the
// drafts' cloud links and to the sync manager.
void registerBrochureScreensScenes();
