#pragma once
// The poster module's screens, registered with the storyboard "Main": the chooser the home
// screen's poster buttons open ("PromotionStyleSelectorViewController") and the order form.
class NetworkManager;

// The screens use the shared server client.
void registerPromotionScenes();
// The screens use the given client (tests).
void registerPromotionScenes(NetworkManager& networkManager);
