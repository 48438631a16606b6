/*
 * Binds four of the editor's screen classes to storyboard scenes, each under a storyboard name and
 * a scene identifier, so that a scene asked for by those two strings gets its class.
 */
#include "brochure/screens/BrochureStyleScenes.h"

#include "brochure/screens/BrochureImagePreviewViewController.h"
#include "brochure/screens/BrochureOrderSheetViewController.h"
#include "brochure/screens/BrochureStyleSelectorViewController.h"
#include "brochure/screens/VolumeEditorViewController.h"

namespace {
constexpr const char* brochuresStoryboard = "Brochures";
}

void registerBrochureStyleScenes()
{
    ui::Storyboard::registerScene<BrochureStyleSelectorViewController>(
        brochuresStoryboard, BrochureStyleSelectorViewController::storyboardIdentifier);
    ui::Storyboard::registerScene<BrochureOrderSheetViewController>(
        brochuresStoryboard, BrochureOrderSheetViewController::storyboardIdentifier);
    ui::Storyboard::registerScene<BrochureImagePreviewViewController>(
        brochuresStoryboard, BrochureImagePreviewViewController::storyboardIdentifier);
    // Both strings come from VolumeEditing here, not from the constant above, so changing that
    // constant leaves this scene where it is.
    ui::Storyboard::registerScene<VolumeEditorViewController>(VolumeEditing::storyboardName, VolumeEditing::storyboardIdentifier);
}
