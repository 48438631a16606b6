#pragma once
// The device's note of what the stored drafts still owe the cloud (Documents/"draftCloudLinks",
// owner-only): numbers the disk refused, and cloud drafts to delete. It is there only while
// something is owed. This is its file and nothing else: what is owed is decided by DraftCloudLinks.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/Enumerations.h"
#include "orders/store/DraftSync.h"
#include "platform/foundation/FileIO.h"

// A kind by the name of its documents' folder, as the note and the store's changes name it.
std::string_view draftKindName(DraftKind kind);
std::optional<DraftKind> draftKindNamed(std::string_view name);

struct DraftCloudLinksNote {
    // A reply's number that its draft's file could not take.
    struct OwedNumber {
        DraftKind kind = DraftKind::brochure;
        std::string file;                      // in the drafts folder, with its extension
        std::optional<std::string> identity;   // of the file; none for one without an identity
        std::int64_t number = 0;
        std::int64_t serverRevision = 0;       // the version of the file the server holds with it
    };
    // A cloud draft still to delete.
    struct Deletion {
        std::int64_t number = 0;
        SectionIdentifier section = SectionIdentifier::Brochure { BrochureType::beer };
    };

    std::vector<OwedNumber> numbers;
    std::vector<Deletion> deletions;

    bool empty() const { return numbers.empty() && deletions.empty(); }
};

// What reading the note found: nothing owed when there is no note. `error` when it cannot be read
// (it stays as it is); `setAside` when it could not be decoded and was moved aside, with `error`
// when even that failed. Entries it cannot stand for (an unknown kind, a file name that is no name)
// are left out.
struct DraftCloudLinksNoteRead {
    DraftCloudLinksNote note;
    std::error_code error;
    std::filesystem::path setAside;

    bool serves() const { return !error && setAside.empty(); }
};
DraftCloudLinksNoteRead readDraftCloudLinksNote(const std::filesystem::path& path);

// Writes the note whole, atomically and owner-only; with nothing owed, removes it.
foundation::WriteResult writeDraftCloudLinksNote(const std::filesystem::path& path, const DraftCloudLinksNote& note);
