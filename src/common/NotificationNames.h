#pragma once
// The broadcast notification names, posted on the default notification centre; each text is the
// name itself.

namespace NotificationName {

inline constexpr char URLSchemeOpened[] = "URLSchemeOpened";
inline constexpr char UploadOrder[] = "UploadOrder";
// Object: the pair (orders handled so far, total), as std::pair<int, int>.
inline constexpr char UploadingOrderChangedProgress[] = "UploadingOrderChangedProgress";
inline constexpr char UpdatingResourcesDidEnd[] = "UpdatingResourcesDidEnd";
inline constexpr char NeedToUpdateResources[] = "NeedToUpdateResources";
// User info "show": bool.
inline constexpr char VisibilityVeilView[] = "VisibilityVeilView";
inline constexpr char ShowPreferredBrandsBanner[] = "ShowPreferredBrandsBanner";
inline constexpr char PreferredBrandsBannerClosed[] = "PreferredBrandsBannerClosed";
inline constexpr char ReloadOrders[] = "ReloadOrders";
// The drink-menu autosave could not be written. User info "cause": std::string, in Spanish.
inline constexpr char AutosaveFailed[] = "AutosaveFailed";

}
