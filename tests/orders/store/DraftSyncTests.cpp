#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "orders/store/SyncTestFixture.h"

namespace {

using State = DraftSyncState;
using Event = DraftSyncEvent;
using Folder = OrderDiskManager::DirectoryName;

// One walk through the table: the draft "Uno" is brought to `from` by the steps the application
// takes, then each event happens to it as it happens in the application; after each, where the
// draft stands, read from its file and the uploads on their way, is what the table says. A reply
// followed by numberNotWritten is one step: a reply that comes while the disk is full.
struct Walk {
    State from;
    std::vector<Event> events;
};

std::ostream& operator<<(std::ostream& out, const Walk& walk)
{
    out << describe(walk.from);
    for (const Event event : walk.events)
        out << " → " << describe(event);
    return out;
}

const Walk walks[] = {
    { State::pending, { Event::saved } },
    { State::pending, { Event::uploadBegan } },
    { State::pending, { Event::fileDeleted } },
    { State::pending, { Event::numberWritten } },
    { State::pending, { Event::processStopped } },
    { State::sending, { Event::saved } },
    { State::sending, { Event::replyWithNumber } },
    { State::sending, { Event::refused } },
    { State::sending, { Event::failed } },
    { State::sending, { Event::noReply } },
    { State::sending, { Event::fileDeleted } },
    { State::sending, { Event::processStopped } },
    { State::sending, { Event::replyWithNumber, Event::numberNotWritten } },
    { State::sendingOutdated, { Event::saved } },
    { State::sendingOutdated, { Event::replyWithNumber } },
    { State::sendingOutdated, { Event::refused } },
    { State::sendingOutdated, { Event::failed } },
    { State::sendingOutdated, { Event::noReply } },
    { State::sendingOutdated, { Event::fileDeleted } },
    { State::sendingOutdated, { Event::processStopped } },
    { State::sendingOutdated, { Event::replyWithNumber, Event::numberNotWritten } },
    { State::synchronised, { Event::saved } },
    { State::synchronised, { Event::uploadBegan } },
    { State::synchronised, { Event::fileDeleted } },
    { State::synchronised, { Event::numberWritten } },
    { State::synchronised, { Event::processStopped } },
    { State::unrecorded, { Event::saved } },
    { State::unrecorded, { Event::uploadBegan } },
    { State::unrecorded, { Event::fileDeleted } },
    { State::unrecorded, { Event::numberNotWritten } },
    { State::unrecorded, { Event::numberWritten } },
    { State::unrecorded, { Event::processStopped } },
    { State::unrecorded, { Event::uploadBegan, Event::numberWritten } },
    { State::unrecorded, { Event::uploadBegan, Event::saved, Event::numberWritten } },
    { State::deleted, { Event::saved } },
    { State::deleted, { Event::numberWritten } },
    { State::deleted, { Event::processStopped } },
    { State::deletedWhileSending, { Event::saved } },
    { State::deletedWhileSending, { Event::replyWithNumber } },
    { State::deletedWhileSending, { Event::refused } },
    { State::deletedWhileSending, { Event::failed } },
    { State::deletedWhileSending, { Event::noReply } },
    { State::deletedWhileSending, { Event::processStopped } },
};

// What cannot happen to a draft in the state: an answer with no upload on its way, a second upload
// of a file that has one, a number that fails to go in with none coming, anything but a new file
// for a name with none. The table leaves the state as it is.
const std::pair<State, std::vector<Event>> cannotHappen[] = {
    { State::pending, { Event::replyWithNumber, Event::refused, Event::failed, Event::noReply } },
    { State::sending, { Event::uploadBegan, Event::numberNotWritten } },
    { State::sendingOutdated, { Event::uploadBegan, Event::numberNotWritten } },
    { State::synchronised, { Event::replyWithNumber, Event::refused, Event::failed, Event::noReply } },
    { State::unrecorded, { Event::replyWithNumber, Event::refused, Event::failed, Event::noReply } },
    { State::deleted, { Event::uploadBegan, Event::replyWithNumber, Event::refused, Event::failed, Event::noReply,
                          Event::fileDeleted, Event::numberNotWritten } },
    { State::deletedWhileSending, { Event::uploadBegan, Event::fileDeleted, Event::numberNotWritten, Event::numberWritten } },
};

// Every cell of the table is walked, or cannot happen and changes nothing.
TEST(DraftSyncTable, EveryTransitionIsWalkedOrCannotHappen)
{
    std::set<std::pair<State, Event>> walked;
    for (const Walk& walk : walks) {
        State state = walk.from;
        for (const Event event : walk.events) {
            walked.insert({ state, event });
            state = nextDraftSyncState(state, event);
        }
    }
    for (const auto& [state, events] : cannotHappen) {
        for (const Event event : events) {
            EXPECT_FALSE(walked.contains({ state, event })) << describe(state) << " " << describe(event);
            EXPECT_EQ(nextDraftSyncState(state, event), state) << describe(state) << " " << describe(event);
            walked.insert({ state, event });
        }
    }
    EXPECT_EQ(walked.size(), draftSyncStateCount * draftSyncEventCount);
}

class DraftSyncWalk : public testsupport::OrderSyncTest, public ::testing::WithParamInterface<Walk> {
protected:
    static constexpr const char* name = "Uno";
    static constexpr const char* fileName = "Uno.vdo";

    DraftSyncWalk()
    {
        EXPECT_TRUE(syncTask.registerBackgroundTasks());
        // Every upload waits until the walk answers it.
        holdReply(name);
    }

    // The steps that bring a new draft to `state`.
    void bringTo(State state)
    {
        switch (state) {
        case State::pending:
            storeDraft(name);
            identity = store.loadWithIdentity<SaveBrochuresOrder>(fileName, Folder::draft)->fileIdentity;
            return;
        case State::sending:
            bringTo(State::pending);
            return happen(Event::uploadBegan, State::pending);
        case State::sendingOutdated:
            bringTo(State::sending);
            return happen(Event::saved, State::sending);
        case State::synchronised:
            bringTo(State::sending);
            return happen(Event::replyWithNumber, State::sending);
        case State::unrecorded:
            bringTo(State::sending);
            return replyWhileTheDiskIsFull();
        case State::deleted:
            bringTo(State::pending);
            return happen(Event::fileDeleted, State::pending);
        case State::deletedWhileSending:
            bringTo(State::sending);
            return happen(Event::fileDeleted, State::sending);
        }
    }

    void happen(Event event, State now)
    {
        switch (event) {
        case Event::saved:
            if (store.fileExists<SaveBrochuresOrder>(name, Folder::draft)) {
                SaveBrochuresOrder newer = draftDocument(name);
                newer.menu.customer.contact = "otra versión";
                ASSERT_TRUE(store.overwrite(newer, fileName, Folder::draft));
            } else {   // another order, saved afresh under the name
                ASSERT_TRUE(store.saveNew(name, draftDocument(name), Folder::draft));
            }
            break;
        case Event::uploadBegan:
            if (now == State::pending) {
                // A run takes it, and its request reaches the server.
                const std::size_t before = server.requestsTo(testsupport::saveOrderPath).size();
                syncTask.scheduleBrochuresSync();
                clock->advance(std::chrono::seconds(1));
                ASSERT_EQ(scheduler().runDueTasks(), 1u);
                ASSERT_TRUE(dispatch::runUntil([&] { return server.requestsTo(testsupport::saveOrderPath).size() > before; }));
            } else {
                // No run takes a draft the server holds: an upload of the sync manager's, say.
                ASSERT_TRUE(syncTask.beginUpload(fileName, store.loadWithIdentity<SaveBrochuresOrder>(fileName, Folder::draft)->version()));
            }
            break;
        case Event::replyWithNumber:
            answer(R"({"order_id":1001})", 200);
            break;
        case Event::refused:
            answer("{}", 422);
            break;
        case Event::failed:
            answer("{}", 500);
            break;
        case Event::noReply:
            answer("{}", 504);
            break;
        case Event::fileDeleted:
            ASSERT_TRUE(store.deleteStoredOrderFile<SaveBrochuresOrder>(fileName, Folder::draft));
            break;
        case Event::numberNotWritten: {
            testsupport::FileSizeLimit full(16);
            store.recordKeptOrderNumbers();
            break;
        }
        case Event::numberWritten:
            store.recordKeptOrderNumbers();
            break;
        case Event::processStopped:
            // A new start: a store and a task of its own read the same device folder.
            restartedStore = std::make_unique<OrderDiskManager>();
            restartedTask = std::make_unique<BrochuresSyncTask>(network, *restartedStore);
            break;
        }
        // Each walk makes its own launches.
        scheduler().cancelAllTaskRequests();
    }

    void answer(const std::string& body, int status)
    {
        replyWith(name, body);
        if (status != 200)
            failFor(name, status);
        gate.open(name);
        ASSERT_TRUE(dispatch::runUntil([&] { return !syncTask.isUploading(fileName); }));
        gate.close(name);
        stopFailing();
    }

    void replyWhileTheDiskIsFull()
    {
        testsupport::FileSizeLimit full(16);
        happen(Event::replyWithNumber, State::sending);
    }

    State observed() const
    {
        const BrochuresSyncTask& task = restartedTask ? *restartedTask : syncTask;
        return task.draftSyncState(fileName, identity);
    }

    OrderDiskManager::FileIdentity identity;
    std::unique_ptr<OrderDiskManager> restartedStore;
    std::unique_ptr<BrochuresSyncTask> restartedTask;
};

TEST_P(DraftSyncWalk, WhereTheDraftStandsIsWhatTheTableSays)
{
    const Walk& walk = GetParam();
    bringTo(walk.from);
    // Compared by name, which a failure shows.
    ASSERT_EQ(describe(observed()), describe(walk.from)) << "the walk's start";
    State expected = walk.from;
    for (std::size_t step = 0; step < walk.events.size(); ++step) {
        const Event event = walk.events[step];
        SCOPED_TRACE(describe(event));
        if (event == Event::replyWithNumber && step + 1 < walk.events.size() && walk.events[step + 1] == Event::numberNotWritten) {
            replyWhileTheDiskIsFull();
            expected = nextDraftSyncState(nextDraftSyncState(expected, event), Event::numberNotWritten);
            ++step;
        } else {
            happen(event, expected);
            expected = nextDraftSyncState(expected, event);
        }
        EXPECT_EQ(describe(observed()), describe(expected)) << "after " << describe(event);
    }
}

INSTANTIATE_TEST_SUITE_P(Transitions, DraftSyncWalk, ::testing::ValuesIn(walks));

}
