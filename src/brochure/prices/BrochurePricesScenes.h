#pragma once
// The drink-menu editor's price section in the storyboard "Brochures": the price table, the price
// guidance screen and the profit view.
void registerBrochurePricesScenes();
