#pragma once
// The run loop and queues the application is written against: one main queue run by the
// thread that calls the run functions, a pool of background queues, named serial queues,
// groups, and one clock through which every delay is measured.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace dispatch {

using Task = std::function<void()>;
using Clock = std::chrono::steady_clock;
using Duration = std::chrono::nanoseconds;
using TimePoint = Clock::time_point;

// The source of "now" for every delayed task. Tests install a ManualClock.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual TimePoint now() const = 0;
};

// A clock that only moves when told to, or when the main loop is idle and a delayed task
// is the only thing left to do: then the loop jumps the clock to that task's time, so a
// 10 s wait takes no real time.
class ManualClock final : public TimeSource {
public:
    ManualClock();
    TimePoint now() const override;
    void advance(Duration by);
    void advanceTo(TimePoint when);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Installs the clock (nullptr restores the real one). Install before scheduling delayed work.
void setTimeSource(std::shared_ptr<TimeSource> source);
TimePoint now();

class Queue {
public:
    virtual ~Queue() = default;
    virtual void async(Task task) = 0;
    // Runs the task on this queue once the clock has moved `delay` past now().
    virtual void asyncAfter(Duration delay, Task task) = 0;
    virtual const std::string& label() const = 0;
};

enum class QualityOfService { userInteractive, userInitiated, utility, background };

// The main queue. Its tasks run only inside runUntilIdle / runUntil, on the calling thread.
Queue& main();
// A concurrent background queue; tasks run on worker threads.
Queue& global(QualityOfService quality = QualityOfService::userInitiated);
// A new serial queue: its tasks run one at a time, in order, on worker threads.
std::shared_ptr<Queue> makeSerialQueue(std::string label);

bool isMainThread();

// The bound of a wait that names none: ten seconds unless set. Test programs set it past the time
// their runner gives them, so that a loaded machine never ends a test's wait before the runner would.
Duration defaultWait();
void setDefaultWait(Duration bound);

// Runs main-queue tasks until none is ready, no background task is running and no work
// registered with ExternalWork is pending; with a ManualClock, delayed tasks are then
// brought forward. Returns false when `timeout` (real time) ran out first.
bool runUntilIdle(Duration timeout = defaultWait());
// As runUntilIdle, but `interrupt` (looked at before each step) ends the run early, answering true;
// without `waitForExternalWork`, work marked with ExternalWork (a transfer on its way) does not
// hold the loop: it is idle once the queues have nothing to do. Between steps the loop sleeps until
// something happens (a task, the end of background or external work, a delayed task due), so
// whatever makes `interrupt` true must wake it with a main-queue task.
bool runUntilIdleUnless(const std::function<bool()>& interrupt, Duration timeout, bool waitForExternalWork);
// Whether work marked with ExternalWork is in flight.
bool hasExternalWork();
// How many pieces of work marked with ExternalWork have begun since the process started: two
// readings tell whether any began between them.
std::uint64_t externalWorkBegun();
// As runUntilIdle, but a delayed task that falls due before `timeout` runs out is work still to
// do: the loop sleeps until it falls due and runs it, and what it starts. Returns false when
// `timeout` (real time) ran out first. `interrupt`, looked at between steps, ends it early
// (answering true); as for runUntilIdleUnless, what makes it true wakes the loop with a task.
bool runUntilSettled(Duration timeout, const std::function<bool()>& interrupt = {});
// Runs main-queue tasks until `condition` holds (checked after each task and while waiting).
// Returns false when `timeout` (real time) ran out first.
bool runUntil(const std::function<bool()>& condition, Duration timeout = defaultWait());
// As runUntil, for a condition that only a task makes true (a thread that makes it true posts a
// main-queue task): between tasks the loop sleeps until there is work, instead of looking at the
// condition again every few milliseconds. For a loop that waits long, as the console between commands.
bool runUntilTaskMakes(const std::function<bool()>& condition, Duration timeout);

// Marks work that runs outside the queues (a transfer on a library's own thread) as
// in flight, so that runUntilIdle waits for it. Released when the value dies.
class ExternalWork {
public:
    ExternalWork();
    ~ExternalWork();
    ExternalWork(const ExternalWork&) = delete;
    ExternalWork& operator=(const ExternalWork&) = delete;
};

// Marks work that falls due soon and that a person must not miss (a notification to be shown a
// second from now), so that the end of an interactive session waits for it (hasWorkDueBeforeEnd).
// Unlike ExternalWork it holds no runUntilIdle. Released when the value dies.
class DueBeforeEnd {
public:
    DueBeforeEnd();
    ~DueBeforeEnd();
    DueBeforeEnd(const DueBeforeEnd&) = delete;
    DueBeforeEnd& operator=(const DueBeforeEnd&) = delete;
};
bool hasWorkDueBeforeEnd();

// Counts entered work; notify runs its task on the queue once every enter has been left.
class Group {
public:
    Group();
    void enter();
    void leave();
    void notify(Queue& queue, Task task);
    // Blocks the calling thread (never the main one while the group waits on main tasks).
    bool wait(Duration timeout);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Drops every queued and delayed task and restores the real clock; tests call it between cases.
void resetForTesting();

}
