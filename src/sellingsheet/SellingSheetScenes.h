#pragma once

// Registers the selling-sheet screens of the storyboard "Main": the list the home screen opens
// and the editor's three pages.
void registerSellingSheetScenes();
