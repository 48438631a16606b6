/*
 * Passes the show-or-hide flag to observers of the default notification centre, without knowing
 * them.
 */
#include "brochure/BrochureVeil.h"

#include "common/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"

void postVisibilityVeil(bool show)
{
    foundation::NotificationCenter::defaultCenter().post(
        foundation::Notification{NotificationName::VisibilityVeilView, {}, {{"show", show}}});
}
