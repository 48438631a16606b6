#include "brochure/SerializeAutoSave.h"

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "common/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"

foundation::WriteResult saveAutosaveDraft()
{
    std::optional<SaveBrochuresOrder> order
        = BrochureIntermediateData::shared()->makeOrder(NetworkManager::OrderRequestType::saveCloud, false);
    // Without an open drink-menu kind there is no menu to keep.
    if (!order)
        return {std::make_error_code(std::errc::invalid_argument)};
    foundation::WriteResult written = writeToDocuments(temporalBrochureFileName, *order);
    if (!written) {
        foundation::NotificationCenter::defaultCenter().post(
            foundation::Notification{NotificationName::AutosaveFailed, {}, {{"cause", written.cause()}}});
    }
    return written;
}
