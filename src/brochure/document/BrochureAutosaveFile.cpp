/*
 * Answers two questions about the autosaved menu straight from its file, which each call reads
 * afresh. A missing file gives the same empty answer as a menu that lacks the fact.
 */
#include "brochure/document/BrochureAutosaveFile.h"

#include <string>

#include "models/OrderKey.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/FileIO.h"
#include "platform/json/JsonCoding.h"

std::optional<json::Date> earlierUnansweredSendOfAutosave()
{
    const std::optional<std::string> contents = foundation::readRegularFile(foundation::documentsDirectory() / temporalBrochureFileName);
    return contents ? earlierUnansweredSendIn(*contents) : std::nullopt;
}

std::optional<std::int64_t> cloudDraftOfAutosave()
{
    const std::optional<std::string> contents = foundation::readRegularFile(foundation::documentsDirectory() / temporalBrochureFileName);
    // Absent contents become an error result, so a missing file and unparsable text both leave the
    // identifier empty below.
    const json::Result<json::Document> parsed = contents ? json::parseObject(*contents) : json::Result<json::Document>(json::Error { "", "none" });
    const std::optional<json::Value> id = parsed ? parsed->root().member("id") : std::nullopt;
    return id ? id->asInt64() : std::nullopt;
}
