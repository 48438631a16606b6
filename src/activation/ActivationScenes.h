#pragma once
// The four steps of an activation request, registered with the storyboard "Main": the brand
// screen the home screen opens ("ActivationsBrandSelectionViewController"), the activation choice,
// the elements and the request form.
class NetworkManager;

// The screens use the shared server client.
void registerActivationScenes();
// The screens use the given client (tests).
void registerActivationScenes(NetworkManager& networkManager);
