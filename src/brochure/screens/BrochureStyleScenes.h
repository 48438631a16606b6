#pragma once
// Registers the drink-menu editor's cover style, order-sheet, image preview and volume picker
// screens in the storyboard "Brochures".
void registerBrochureStyleScenes();
