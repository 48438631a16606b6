#pragma once
// The screens of the textile section, registered with the storyboard "Textile": the menu the home
// screen's two textile buttons open ("TextileMenuViewController") and its three sections.
class NetworkManager;

// The screens use the shared server client.
void registerTextileScenes();
// The screens use the given client (tests).
void registerTextileScenes(NetworkManager& networkManager);
