#pragma once
// The device's note of what it knows of the cloud drafts beyond the drafts' own files
// (Documents/"draftCloudLinks", owner-only): numbers the disk refused, cloud drafts to delete (with
// the user whose session may delete them, and which of them are the device's to delete), cloud
// drafts a send to print used up or may be using, drafts the user deleted whose files are still to
// go, whose the cloud drafts opened from the users' lists are, and uploads that got no answer. It is there only while it holds
// something.
// This is its file and nothing else: what it holds is decided by DraftCloudLinks.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/Enumerations.h"
#include "models/OrderKey.h"
#include "models/ServerAccount.h"
#include "orders/store/DraftKinds.h"
#include "platform/foundation/FileIO.h"

struct DraftCloudLinksNote {
    // A reply's number that its draft's file could not take.
    struct OwedNumber {
        DraftKind kind = DraftKind::brochure;
        std::string file;                      // in the drafts folder, with its extension
        std::optional<std::string> identity;   // of the file; none for one without an identity
        std::int64_t number = 0;
        std::int64_t serverRevision = 0;       // the version of the file the server holds with it
        std::optional<ServerAccount> account;  // whose upload made it; none in a note of an earlier version
    };
    // A cloud draft still to delete.
    struct Deletion {
        std::int64_t number = 0;
        SectionIdentifier section = SectionIdentifier::Brochure { BrochureType::beer };
        // The user whose session may delete it; none in a note of an earlier version.
        std::optional<ServerAccount> account;
    };
    // A cloud draft that an upload of one of the device's drafts made.
    struct Made {
        DraftKind kind = DraftKind::brochure;
        std::int64_t number = 0;
    };
    // A cloud draft a send to print carried: used up, or maybe, while the send is on its way.
    struct Spent {
        DraftKind kind = DraftKind::brochure;
        std::int64_t number = 0;
        bool onItsWay = false;     // a send of it was on its way when the note was written
        bool inDrafts = false;     // a stored order may still name it
        // The orders whose sends carried it; none in a note of an earlier version.
        std::vector<OrderKey> orders;
        // No send used it up: the server deleted it. Noted only while a stored order may name it.
        bool deleted = false;
    };
    // A stored draft the user deleted (as saved in that version), whose file is still to go.
    struct Removal {
        DraftKind kind = DraftKind::brochure;
        std::string file;                      // in the drafts folder, with its extension
        std::optional<std::string> identity;   // of the file; none for one without an identity
        std::int64_t revision = 0;
    };

    // An upload whose request left and got no answer yet (or was on its way when the note was
    // written): what tells the cloud draft it may have made.
    struct Upload {
        DraftKind kind = DraftKind::brochure;
        std::string file;                      // in the drafts folder, with its extension
        std::optional<std::string> identity;   // of the file; none for one without an identity
        std::int64_t revision = 0;             // the version it carried
        std::optional<std::int64_t> sentWith;  // the number it went with (an update)
        std::optional<std::int64_t> takenFrom; // the number the draft named when it was taken
        std::optional<ServerAccount> account;  // whose session it went with
        SectionIdentifier section = SectionIdentifier::Brochure { BrochureType::beer };
        std::optional<std::string> name;       // "name_archive_tablet"
        OrderedBar bar;
        std::int64_t above = 0;                // what it made is numbered above this
        std::chrono::system_clock::time_point leftAt;
        bool draftDeleted = false;             // its draft was deleted since: what it made goes too
    };

    std::vector<OwedNumber> numbers;
    std::vector<Upload> uploads;
    std::vector<Deletion> deletions;
    // The cloud drafts to delete that the device's uploads made; none in a note of an earlier
    // version, which did not say.
    std::optional<std::vector<Made>> made;
    // Whose a cloud draft opened from a user's list is: that user's.
    struct Owner {
        DraftKind kind = DraftKind::brochure;
        std::int64_t number = 0;
        ServerAccount account;
    };

    std::vector<Spent> spent;
    std::vector<Removal> removals;
    // The newest first.
    std::vector<Owner> owners;

    bool empty() const
    {
        return numbers.empty() && uploads.empty() && deletions.empty() && spent.empty() && removals.empty() && owners.empty();
    }
};

// What reading the note found: nothing owed when there is no note. One that cannot be read
// (`unreadable`, with why in `error`) or decoded is moved aside (`setAside`), so that a new note
// starts beside it; when even that fails, `error` says why and `setAside` is empty, and the note
// stays as it is. Entries it cannot stand for (an unknown kind, a file name that is no name) are
// left out.
struct DraftCloudLinksNoteRead {
    DraftCloudLinksNote note;
    std::error_code error;
    std::filesystem::path setAside;
    bool unreadable = false;

    bool serves() const { return !error && setAside.empty(); }
};
DraftCloudLinksNoteRead readDraftCloudLinksNote(const std::filesystem::path& path);

// Writes the note whole, atomically and owner-only; with nothing in it, removes it.
foundation::WriteResult writeDraftCloudLinksNote(const std::filesystem::path& path, const DraftCloudLinksNote& note);
