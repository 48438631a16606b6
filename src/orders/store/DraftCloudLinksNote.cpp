/*
 * Turns the in-memory note into one JSON file and back. The Stored types mirror the note's entries
 * with plain strings, numbers and optionals, and their json::Codable tables bind them to the
 * file's keys, which both directions share. Reading decodes the whole file into RecordFile first,
 * then copies the entries over one by one and leaves out those whose kind, section or file name it
 * cannot use. Writing goes the opposite way and replaces the file as a whole. Nothing here keeps
 * state or takes a lock, so calls for the same path have to be serialised by the caller.
 */
#include "orders/store/DraftCloudLinksNote.h"

#include <iostream>

#include "orders/store/OrderDiskManager.h"
#include "platform/foundation/DeviceFolders.h"
#include "platform/json/JsonCoding.h"

namespace {

// The note as it stands in the file.
struct StoredOwedNumber {
    // The text draftKindName gives for the kind; reading turns it back with draftKindNamed and
    // drops the entry when no kind has that name.
    std::string kind;
    // Has to be a single path component: an entry whose name could lead out of the drafts folder
    // is dropped on reading.
    std::string file;
    std::optional<std::string> identity;
    std::int64_t number = 0;
    std::int64_t serverRevision = 0;
    std::optional<std::string> account;
    std::optional<std::int64_t> accountId;
};

// At most one of brochureType and applicationType is set when this code writes it; reading
// rebuilds the section from whichever it finds.
struct StoredUpload {
    std::string kind;
    std::string file;
    std::optional<std::string> identity;
    std::int64_t revision = 0;
    std::optional<std::int64_t> sentWith;
    std::optional<std::int64_t> takenFrom;
    std::optional<std::string> account;
    std::optional<std::int64_t> accountId;
    std::optional<BrochureType> brochureType;
    std::optional<ApplicationType> applicationType;
    std::optional<std::string> name;
    std::optional<std::string> pold;
    // Holds the bar's name: writing fills it from bar.name, and reading hands it back right after
    // pold.
    std::string pdv;
    std::int64_t above = 0;
    std::int64_t leftAt = 0;   // seconds since the epoch
    bool draftDeleted = false;
};

// Has no kind of its own: the section comes from whichever type is set, and an entry with neither
// is left out on reading.
struct StoredDeletion {
    std::int64_t id = 0;
    std::optional<BrochureType> brochureType;
    std::optional<ApplicationType> applicationType;
    std::optional<std::string> account;
    std::optional<std::int64_t> accountId;
};

struct StoredCloudDraft {
    std::string kind;
    std::int64_t id = 0;
};

struct StoredSpent {
    std::string kind;
    std::int64_t id = 0;
    bool onItsWay = false;
    bool inDrafts = false;
    // Has no value when no order is known for the entry; reading makes an empty list of that.
    std::optional<std::vector<std::string>> orders;
    // Written as true or without a value, never as false; reading takes no value as false.
    std::optional<bool> deleted;
};

struct StoredRemoval {
    std::string kind;
    std::string file;
    std::optional<std::string> identity;
    std::int64_t revision = 0;
};

struct StoredOwner {
    std::string kind;
    std::int64_t id = 0;
    // Not optional, unlike in the other entries: an owner entry without an account would say
    // nothing.
    std::string account;
    std::optional<std::int64_t> accountId;
};

// An account as the note writes it: its e-mail under "account", the server's identifier of it under
// "account_id"; a note of an earlier version wrote the e-mail alone, as typed.
std::optional<ServerAccount> readAccount(const std::optional<std::string>& email, const std::optional<std::int64_t>& identifier)
{
    // The e-mail decides: an identifier that stands without one gives no account.
    if (!email)
        return std::nullopt;
    return ServerAccount(*email, identifier);
}

// Gives the e-mail half of an account for writing; readAccount joins the halves again.
std::optional<std::string> emailOf(const std::optional<ServerAccount>& account)
{
    return account ? std::optional(account->email) : std::nullopt;
}

// Gives no value both for no account and for an account without an identifier. The two still stay
// apart in the file, because emailOf has an e-mail only for the second.
std::optional<std::int64_t> identifierOf(const std::optional<ServerAccount>& account)
{
    return account ? account->identifier : std::nullopt;
}

// The whole file as one object. The plain lists are handed to the encoder even when empty; the
// optional ones get a value only when there is something to write, except made, whose empty list
// has a meaning of its own.
struct RecordFile {
    std::vector<StoredOwedNumber> numbers;
    std::optional<std::vector<StoredUpload>> uploads;
    std::vector<StoredDeletion> deletions;
    // No value means that the note did not say which deletions are of the device's own making; an
    // empty list says that none is.
    std::optional<std::vector<StoredCloudDraft>> made;
    std::optional<std::vector<StoredSpent>> spent;
    std::optional<std::vector<StoredRemoval>> removals;
    std::optional<std::vector<StoredOwner>> owners;
};

}

// The keys are the file's format, used for decoding and encoding alike: a member may be renamed
// freely, but a renamed key no longer matches the notes already on disk. The specialisations stand
// outside the unnamed namespace because they belong to the json namespace's template.
template <>
struct json::Codable<StoredOwedNumber> {
    static void describe(json::Table<StoredOwedNumber>& t)
    {
        t.required("kind", &StoredOwedNumber::kind);
        t.required("file", &StoredOwedNumber::file);
        t.optional("identity", &StoredOwedNumber::identity);
        t.required("number", &StoredOwedNumber::number);
        t.required("server_revision", &StoredOwedNumber::serverRevision);
        t.optional("account", &StoredOwedNumber::account);
        t.optional("account_id", &StoredOwedNumber::accountId);
    }
};

// Both type keys are optional because an upload has one or the other, depending on its section.
template <>
struct json::Codable<StoredUpload> {
    static void describe(json::Table<StoredUpload>& t)
    {
        t.required("kind", &StoredUpload::kind);
        t.required("file", &StoredUpload::file);
        t.optional("identity", &StoredUpload::identity);
        t.required("revision", &StoredUpload::revision);
        t.optional("sent_with", &StoredUpload::sentWith);
        t.optional("taken_from", &StoredUpload::takenFrom);
        t.optional("account", &StoredUpload::account);
        t.optional("account_id", &StoredUpload::accountId);
        t.optional("brochure_type", &StoredUpload::brochureType);
        t.optional("application_type", &StoredUpload::applicationType);
        t.optional("name", &StoredUpload::name);
        t.optional("pold", &StoredUpload::pold);
        t.required("pdv", &StoredUpload::pdv);
        t.required("above", &StoredUpload::above);
        t.required("left_at", &StoredUpload::leftAt);
        t.required("draft_deleted", &StoredUpload::draftDeleted);
    }
};

// With both types optional, an entry that has neither can still be decoded; the reader then drops
// that one entry instead of losing the whole note.
template <>
struct json::Codable<StoredDeletion> {
    static void describe(json::Table<StoredDeletion>& t)
    {
        t.required("id", &StoredDeletion::id);
        t.optional("brochure_type", &StoredDeletion::brochureType);
        t.optional("application_type", &StoredDeletion::applicationType);
        t.optional("account", &StoredDeletion::account);
        t.optional("account_id", &StoredDeletion::accountId);
    }
};

template <>
struct json::Codable<StoredCloudDraft> {
    static void describe(json::Table<StoredCloudDraft>& t)
    {
        t.required("kind", &StoredCloudDraft::kind);
        t.required("id", &StoredCloudDraft::id);
    }
};

// The two optional keys let entries through that were written without them.
template <>
struct json::Codable<StoredSpent> {
    static void describe(json::Table<StoredSpent>& t)
    {
        t.required("kind", &StoredSpent::kind);
        t.required("id", &StoredSpent::id);
        t.required("on_its_way", &StoredSpent::onItsWay);
        t.required("in_drafts", &StoredSpent::inDrafts);
        t.optional("orders", &StoredSpent::orders);
        t.optional("deleted", &StoredSpent::deleted);
    }
};

template <>
struct json::Codable<StoredRemoval> {
    static void describe(json::Table<StoredRemoval>& t)
    {
        t.required("kind", &StoredRemoval::kind);
        t.required("file", &StoredRemoval::file);
        t.optional("identity", &StoredRemoval::identity);
        t.required("revision", &StoredRemoval::revision);
    }
};

template <>
struct json::Codable<StoredOwner> {
    static void describe(json::Table<StoredOwner>& t)
    {
        t.required("kind", &StoredOwner::kind);
        t.required("id", &StoredOwner::id);
        t.required("account", &StoredOwner::account);
        t.optional("account_id", &StoredOwner::accountId);
    }
};

// Stands after the specialisations for the entries, since C++ wants a specialisation declared
// before anything instantiates it, and describing these lists may do so.
template <>
struct json::Codable<RecordFile> {
    static void describe(json::Table<RecordFile>& t)
    {
        t.required("numbers", &RecordFile::numbers);
        t.optional("uploads", &RecordFile::uploads);
        t.required("deletions", &RecordFile::deletions);
        t.optional("made", &RecordFile::made);
        t.optional("spent", &RecordFile::spent);
        t.optional("removals", &RecordFile::removals);
        t.optional("owners", &RecordFile::owners);
    }
};

// Works in three steps: the file's bytes, the JSON, then the entries. A failure in the first two
// gives an empty note and tries to move the file aside; an unusable entry in the third costs that
// entry alone. An absent file is no failure: the result then has no error, and serves() is true.
DraftCloudLinksNoteRead readDraftCloudLinksNote(const std::filesystem::path& path)
{
    DraftCloudLinksNoteRead read;
    const foundation::ReadResult file = foundation::readRegularFileReporting(path);
    if (!file.contents) {
        if (file.error != std::errc::no_such_file_or_directory) {
            // Left in place it would refuse every write for good: kept aside as a damaged one is.
            std::clog << "The draft cloud links' record cannot be read: " << file.error.message() << std::endl;
            read.unreadable = true;
            // Stays set even when the file is moved aside below, so the caller can still learn why
            // it could not be read.
            read.error = file.error;
            if (const foundation::SetAsideResult aside = foundation::setAsideUnreadable(path); aside.path.empty())
                std::clog << "The draft cloud links' record cannot be kept aside: " << aside.error.message() << std::endl;
            else
                read.setAside = aside.path;
        }
        return read;
    }
    json::Result<RecordFile> decoded = json::decode<RecordFile>(*file.contents);
    if (!decoded) {
        // Kept for whoever looks into it, never written over; a new note starts beside it.
        std::clog << "The draft cloud links' record cannot be decoded: " << decoded.error().describe() << std::endl;
        const foundation::SetAsideResult aside = foundation::setAsideUnreadable(path);
        // This is the error of moving the file, not of decoding it. Once the file is moved, the
        // path in setAside is what makes serves() false; if the move fails, this error does.
        read.error = aside.error;
        read.setAside = aside.path;
        return read;
    }
    for (const StoredOwedNumber& number : decoded->numbers) {
        const std::optional<DraftKind> kind = draftKindNamed(number.kind);
        if (kind && foundation::isSafePathComponent(number.file))
            read.note.numbers.push_back(
                { *kind, number.file, number.identity, number.number, number.serverRevision, readAccount(number.account, number.accountId) });
    }
    // A list the file lacks reads as an empty one.
    for (const StoredUpload& upload : decoded->uploads.value_or(std::vector<StoredUpload> {})) {
        const std::optional<DraftKind> kind = draftKindNamed(upload.kind);
        std::optional<SectionIdentifier> section;
        if (upload.brochureType)
            section = SectionIdentifier::Brochure { *upload.brochureType };
        else if (upload.applicationType)
            section = SectionIdentifier::Textile { *upload.applicationType };
        // Kind and section are stored separately and could disagree, so an entry counts only when
        // the section leads to the same kind. As both sides are optionals, kind is tested first;
        // otherwise two empty ones would compare as equal.
        if (kind && section && draftKindOf(*section) == kind && foundation::isSafePathComponent(upload.file))
            read.note.uploads.push_back({ *kind, upload.file, upload.identity, upload.revision, upload.sentWith, upload.takenFrom,
                readAccount(upload.account, upload.accountId), *section, upload.name, { upload.pold, upload.pdv }, upload.above,
                std::chrono::system_clock::time_point(std::chrono::seconds(upload.leftAt)), upload.draftDeleted });
    }
    for (const StoredDeletion& deletion : decoded->deletions) {
        // If both types are present the brochure wins, as it does for the uploads.
        if (deletion.brochureType)
            read.note.deletions.push_back(
                { deletion.id, SectionIdentifier::Brochure { *deletion.brochureType }, readAccount(deletion.account, deletion.accountId) });
        else if (deletion.applicationType)
            read.note.deletions.push_back(
                { deletion.id, SectionIdentifier::Textile { *deletion.applicationType }, readAccount(deletion.account, deletion.accountId) });
    }
    if (decoded->made) {
        // Given a value before the loop, so that a list that is empty, or whose entries all drop
        // out, is not taken for a note that did not say.
        read.note.made.emplace();
        for (const StoredCloudDraft& made : *decoded->made) {
            if (const std::optional<DraftKind> kind = draftKindNamed(made.kind))
                read.note.made->push_back({ *kind, made.id });
        }
    }
    for (const StoredSpent& spent : decoded->spent.value_or(std::vector<StoredSpent> {})) {
        if (const std::optional<DraftKind> kind = draftKindNamed(spent.kind))
            read.note.spent.push_back({ *kind, spent.id, spent.onItsWay, spent.inDrafts, spent.orders.value_or(std::vector<std::string> {}),
                spent.deleted.value_or(false) });
    }
    for (const StoredRemoval& removal : decoded->removals.value_or(std::vector<StoredRemoval> {})) {
        const std::optional<DraftKind> kind = draftKindNamed(removal.kind);
        if (kind && foundation::isSafePathComponent(removal.file))
            read.note.removals.push_back({ *kind, removal.file, removal.identity, removal.revision });
    }
    // Appending keeps the order of the file, which the note relies on: the newest owner comes
    // first.
    for (const StoredOwner& owner : decoded->owners.value_or(std::vector<StoredOwner> {})) {
        if (const std::optional<DraftKind> kind = draftKindNamed(owner.kind))
            read.note.owners.push_back({ *kind, owner.id, ServerAccount(owner.account, owner.accountId) });
    }
    return read;
}

// Builds the file from the note alone and merges nothing from the old one, so an entry that
// reading left out is gone for good after the next write.
foundation::WriteResult writeDraftCloudLinksNote(const std::filesystem::path& path, const DraftCloudLinksNote& note)
{
    // empty() does not look at made: it only qualifies the deletions, and without any the file
    // goes even if made has a value.
    if (note.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return {};
    }
    RecordFile file;
    for (const DraftCloudLinksNote::OwedNumber& number : note.numbers)
        file.numbers.push_back(
            { std::string(draftKindName(number.kind)), number.file, number.identity, number.number, number.serverRevision,
                emailOf(number.account), identifierOf(number.account) });
    if (!note.uploads.empty()) {
        file.uploads.emplace();
        for (const DraftCloudLinksNote::Upload& upload : note.uploads) {
            // Filled by position, so the values must follow the order of StoredUpload's fields;
            // the two std::nullopt hold the places of the types set below. The time is cut to
            // whole seconds: 1000.9 seconds after the epoch is written as 1000 and reads back 0.9
            // seconds earlier.
            StoredUpload stored { std::string(draftKindName(upload.kind)), upload.file, upload.identity, upload.revision, upload.sentWith,
                upload.takenFrom, emailOf(upload.account), identifierOf(upload.account), std::nullopt, std::nullopt, upload.name,
                upload.bar.pold, upload.bar.name,
                upload.above, std::chrono::duration_cast<std::chrono::seconds>(upload.leftAt.time_since_epoch()).count(),
                upload.draftDeleted };
            if (const auto* brochure = upload.section.as<SectionIdentifier::Brochure>())
                stored.brochureType = brochure->type;
            else if (const auto* textile = upload.section.as<SectionIdentifier::Textile>())
                stored.applicationType = textile->type;
            file.uploads->push_back(std::move(stored));
        }
    }
    for (const DraftCloudLinksNote::Deletion& deletion : note.deletions) {
        StoredDeletion stored { deletion.number, std::nullopt, std::nullopt, emailOf(deletion.account), identifierOf(deletion.account) };
        if (const auto* brochure = deletion.section.as<SectionIdentifier::Brochure>())
            stored.brochureType = brochure->type;
        else if (const auto* textile = deletion.section.as<SectionIdentifier::Textile>())
            stored.applicationType = textile->type;
        file.deletions.push_back(stored);
    }
    // An empty list is written too, which keeps it distinct from having no value.
    if (note.made) {
        file.made.emplace();
        for (const DraftCloudLinksNote::Made& made : *note.made)
            file.made->push_back({ std::string(draftKindName(made.kind)), made.number });
    }
    if (!note.spent.empty()) {
        file.spent.emplace();
        for (const DraftCloudLinksNote::Spent& spent : note.spent)
            file.spent->push_back({ std::string(draftKindName(spent.kind)), spent.number, spent.onItsWay, spent.inDrafts,
                spent.orders.empty() ? std::nullopt : std::optional(spent.orders), spent.deleted ? std::optional(true) : std::nullopt });
    }
    if (!note.removals.empty()) {
        file.removals.emplace();
        for (const DraftCloudLinksNote::Removal& removal : note.removals)
            file.removals->push_back({ std::string(draftKindName(removal.kind)), removal.file, removal.identity, removal.revision });
    }
    if (!note.owners.empty()) {
        file.owners.emplace();
        for (const DraftCloudLinksNote::Owner& owner : note.owners)
            file.owners->push_back({ std::string(draftKindName(owner.kind)), owner.number, owner.account.email, owner.account.identifier });
    }
    // When encoding fails, nothing is written and the file already there stays as it is; the
    // caller gets invalid_argument, just as it would get a disk error.
    const std::optional<std::string> encoded = json::encode(file, json::Output::compact);
    const foundation::WriteResult written
        = encoded ? foundation::writeFileAtomically(path, *encoded) : foundation::WriteResult { std::make_error_code(std::errc::invalid_argument) };
    if (!written)
        std::clog << "The draft cloud links' record cannot be written: " << written.description() << std::endl;
    return written;
}
