#include "brochure/SerializeAutoSave.h"

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "common/NotificationNames.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/NotificationCenter.h"

foundation::WriteResult saveAutosaveDraft()
{
    std::optional<SaveBrochuresOrder> order
        = BrochureIntermediateData::shared()->makeOrder(NetworkManager::OrderRequestType::saveCloud, false);
    // Without an open drink-menu kind there is no menu to keep.
    if (!order)
        return {std::make_error_code(std::errc::invalid_argument)};
    // After a restart the menu still stands for the stored order it was opened from or kept as.
    if (const std::optional<StoredOrderFile>& source = BrochureIntermediateData::shared()->sourceFile) {
        OrderDeviceRecord record = order->deviceOnly.value_or(OrderDeviceRecord{});
        record.sourceFile = source;
        order->deviceOnly = record;
    }
    foundation::WriteResult written = writeToDocuments(temporalBrochureFileName, *order);
    if (!written) {
        foundation::NotificationCenter::defaultCenter().post(
            foundation::Notification{NotificationName::AutosaveFailed, {}, {{"cause", written.cause()}}});
    }
    return written;
}

void keepUnansweredSend(BrochureIntermediateData& draft, const std::optional<json::Date>& mark, bool sending)
{
    draft.unansweredSend = mark;
    if (&draft == BrochureIntermediateData::shared().get()
        && (sending || std::filesystem::exists(foundation::documentsDirectory() / temporalBrochureFileName)))
        saveAutosaveDraft();
    if (draft.sourceFile)
        markUnansweredSend<SaveBrochuresOrder>(OrderDiskManager::shared(), *draft.sourceFile, mark);
}
