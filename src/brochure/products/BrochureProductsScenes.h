#pragma once
// Registers the beer products and other-drinks sections of the drink-menu editor in the storyboard
// "Brochures", and the interface files of their tiles and cells.
void registerBrochureProductsScenes();
