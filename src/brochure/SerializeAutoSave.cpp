#include "brochure/SerializeAutoSave.h"

#include <filesystem>
#include <iostream>

#include "app/AppSingleton.h"
#include "brochure/BrochureIntermediateData.h"
#include "brochure/BrochureIntermediateDataCatalogue.h"
#include "common/JSONCoders.h"
#include "common/NotificationNames.h"
#include "orders/store/OrderCopies.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/foundation/NotificationCenter.h"

foundation::WriteResult saveAutosaveDraft()
{
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    const std::optional<BrochureType> kind = draft->editedAs;
    // Without a kind the editor was opened as there is no menu to keep.
    if (!kind)
        return {std::make_error_code(std::errc::invalid_argument)};
    // The user's choices as they are, every kind's.
    SaveBrochuresOrder order = draft->autosaveAs(*kind);
    // The autosave's name is that of the named draft the editor holds, which it holds again restored.
    order.filename = draft->heldDraftName;
    foundation::WriteResult written = writeToDocuments(temporalBrochureFileName, order);
    if (!written) {
        foundation::NotificationCenter::defaultCenter().post(
            foundation::Notification{NotificationName::AutosaveFailed, {}, {{"cause", written.cause()}}});
    }
    return written;
}

std::vector<OrderDigest> editorCopiesOf(const OrderKey& key)
{
    std::vector<OrderDigest> copies;
    // Each copy as the editor would send it as the order `key`: as the kind that order is, which
    // the copy's identity says, whichever module was opened last. A draft no send or keep has made
    // into a kind yet is read as the kind the editor was opened as, whichever module is open now.
    const auto addCopy = [&](const BrochureIntermediateData& draft, std::optional<BrochureType> unsettled) {
        const std::optional<OrderKind> kind = draft.orderIdentity.kindOfKey(key);
        const std::optional<BrochureType> type = kind ? brochureTypeOfOrderKind(kind) : unsettled;
        const std::optional<SaveBrochuresOrder> sent = type ? draft.orderToPrintAs(*type) : std::nullopt;
        if (sent && orderKeyOf(*sent) == key)
            copies.push_back(orderDigestOf(*sent));
    };
    const std::optional<std::string> contents = foundation::readRegularFile(foundation::documentsDirectory() / temporalBrochureFileName);
    json::Result<SaveBrochuresOrder> autosave = makeJSONDecoder().decode<SaveBrochuresOrder>(contents.value_or(std::string()));
    if (autosave) {
        // What the editor restores: the autosave holds whatever the draft held, other kinds' choices too.
        BrochureIntermediateData restored;
        restored.restoreAutosave(autosave.value());
        addCopy(restored, std::nullopt);
    }
    const std::shared_ptr<BrochureIntermediateData> draft = BrochureIntermediateData::shared();
    addCopy(*draft, draft->editedAs);
    return copies;
}

std::shared_ptr<BrochureIntermediateData> draftToReadBackInto()
{
    auto fresh = std::make_shared<BrochureIntermediateData>();
    const std::shared_ptr<BrochureIntermediateData> held = BrochureIntermediateData::shared();
    // The editor's draft once it was opened in this run; before that, the autosave it would restore,
    // which holds the user's switches as they are.
    if (held->editedAs) {
        fresh->setUsersSwitches(held->usersSwitches());
    } else {
        const std::optional<std::string> contents = foundation::readRegularFile(foundation::documentsDirectory() / temporalBrochureFileName);
        if (contents) {
            if (json::Result<SaveBrochuresOrder> autosave = makeJSONDecoder().decode<SaveBrochuresOrder>(*contents))
                fresh->setUsersSwitches(usersSwitchesNamedBy(autosave.value()));
        }
    }
    return fresh;
}

AutosaveRead readAutosaveDraft()
{
    const std::filesystem::path file = foundation::documentsDirectory() / temporalBrochureFileName;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        return {};
    if (const std::optional<std::string> contents = foundation::readRegularFile(file)) {
        if (json::Result<SaveBrochuresOrder> decoded = makeJSONDecoder().decode<SaveBrochuresOrder>(*contents))
            return {std::move(decoded.value()), false, std::nullopt};
    }
    // A free name beside it, so that an earlier one kept the same way stays too.
    for (int number = 0; number < 1000; ++number) {
        std::string name = std::string(temporalBrochureFileName) + ".ilegible" + (number ? "(" + std::to_string(number) + ")" : "");
        const std::filesystem::path kept = foundation::documentsDirectory() / name;
        if (std::filesystem::exists(std::filesystem::symlink_status(kept, error)))
            continue;
        std::filesystem::rename(file, kept, error);
        if (error)
            break;
        std::clog << "The drink-menu autosave cannot be read; it is kept as " << name << std::endl;
        return {std::nullopt, true, std::move(name)};
    }
    std::clog << "The drink-menu autosave cannot be read nor kept aside: " << error.message() << std::endl;
    return {std::nullopt, true, std::nullopt};
}
