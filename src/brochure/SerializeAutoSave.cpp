#include "brochure/SerializeAutoSave.h"

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"

bool saveAutosaveDraft()
{
    std::optional<SaveBrochuresOrder> order
        = BrochureIntermediateData::shared()->makeOrder(NetworkManager::OrderRequestType::saveCloud, false);
    return order && saveToDocuments(temporalBrochureFileName, *order);
}
