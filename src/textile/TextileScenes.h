#pragma once
// The screens of the textile section, registered with the storyboard "Textile": the menu the home
// screen's two textile buttons open ("TextileMenuViewController") and its three sections. The
// editor's draft is joined to the shared owner of the drafts' cloud links.
class NetworkManager;

// The screens use the shared server client.
void registerTextileScenes();
// The screens use the given client (tests).
void registerTextileScenes(NetworkManager& networkManager);
