#include "brochure/document/BrochureAutosaveFile.h"

#include <string>

#include "models/OrderKey.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"

std::optional<json::Date> earlierUnansweredSendOfAutosave()
{
    const std::optional<std::string> contents = foundation::readRegularFile(foundation::documentsDirectory() / temporalBrochureFileName);
    return contents ? earlierUnansweredSendIn(*contents) : std::nullopt;
}
