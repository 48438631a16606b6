#pragma once
// The screens of order management, registered with the storyboard "Main": the all-orders screen
// ("AllOrdersControllerIdentifier", which the home screen and a tapped order notification open),
// the claim screen and the brand-QR re-print screen.
#include <functional>

class NetworkManager;
class DraftCloudLinks;

// The screens use the shared server client and drafts' cloud links (with their order store).
void registerOrdersManagementScenes();
// The screens use the given client and links, and re-arm the background upload through
// `scheduleBrochuresSync` (tests).
void registerOrdersManagementScenes(NetworkManager& networkManager, DraftCloudLinks& links,
    std::function<void()> scheduleBrochuresSync);
