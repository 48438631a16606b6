#include "platform/dispatch/Dispatch.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace dispatch {

namespace {

constexpr std::size_t maximumWorkers = 64;
// How often a waiting loop looks again at a condition or clock that tells nobody it changed.
constexpr Duration pollInterval = std::chrono::milliseconds(10);

struct SerialState {
    std::deque<Task> tasks;
    bool active = false;   // a drain job is queued or running
    bool running = false;  // one of its tasks is running now
};

struct MainTarget { };
using Target = std::variant<MainTarget, QualityOfService, std::shared_ptr<SerialState>>;

struct DelayedTask {
    Target target;
    Task task;
};

// Everything the queues share, under one lock. Never destroyed: detached workers and the
// timer thread may still wait on it while the process exits.
class Runtime {
public:
    static Runtime& shared()
    {
        static Runtime* runtime = new Runtime;
        return *runtime;
    }

    std::mutex mutex;
    std::condition_variable mainChanged;     // the main loop waits on it
    std::condition_variable workAvailable;   // idle workers wait on it
    std::condition_variable timerChanged;    // the timer thread waits on it

    std::shared_ptr<TimeSource> source;      // null: the real clock
    std::deque<Task> mainTasks;
    std::array<std::deque<Task>, 4> jobs;    // per quality of service, highest first
    std::map<std::pair<TimePoint, std::uint64_t>, DelayedTask> delayed;
    std::vector<std::weak_ptr<SerialState>> serialQueues;
    std::uint64_t nextSequence = 0;
    std::size_t workers = 0;
    std::size_t idleWorkers = 0;
    std::size_t runningJobs = 0;
    std::size_t externalWork = 0;
    std::size_t dueBeforeEnd = 0;
    bool timerStarted = false;

    TimePoint nowLocked() const { return source ? source->now() : Clock::now(); }

    std::size_t pendingJobsLocked() const
    {
        std::size_t count = 0;
        for (const auto& queue : jobs)
            count += queue.size();
        return count;
    }

    bool backgroundBusyLocked(bool countExternalWork = true) const
    {
        return runningJobs > 0 || pendingJobsLocked() > 0 || (countExternalWork && externalWork > 0);
    }

    void pushJobLocked(QualityOfService quality, Task job)
    {
        jobs[static_cast<std::size_t>(quality)].push_back(std::move(job));
        if (pendingJobsLocked() > idleWorkers && workers < maximumWorkers) {
            ++workers;
            ++idleWorkers;
            std::thread([this] { workerLoop(); }).detach();
        } else {
            workAvailable.notify_one();
        }
    }

    void pushSerialLocked(const std::shared_ptr<SerialState>& serial, Task task)
    {
        serial->tasks.push_back(std::move(task));
        if (serial->active)
            return;
        serial->active = true;
        pushJobLocked(QualityOfService::userInitiated, [this, serial] { drainSerial(serial); });
    }

    // Runs one task of the serial queue, then queues itself again if more are waiting, so
    // that long serial queues do not starve the other jobs.
    void drainSerial(const std::shared_ptr<SerialState>& serial)
    {
        Task task;
        {
            std::lock_guard lock(mutex);
            if (serial->tasks.empty()) {
                serial->active = false;
                return;
            }
            task = std::move(serial->tasks.front());
            serial->tasks.pop_front();
            serial->running = true;
        }
        task();
        task = nullptr;
        std::lock_guard lock(mutex);
        serial->running = false;
        if (serial->tasks.empty())
            serial->active = false;
        else
            pushJobLocked(QualityOfService::userInitiated, [this, serial] { drainSerial(serial); });
    }

    void deliverLocked(Target target, Task task)
    {
        if (std::holds_alternative<MainTarget>(target)) {
            mainTasks.push_back(std::move(task));
            mainChanged.notify_all();
        } else if (auto* quality = std::get_if<QualityOfService>(&target)) {
            pushJobLocked(*quality, std::move(task));
        } else {
            pushSerialLocked(std::get<std::shared_ptr<SerialState>>(target), std::move(task));
        }
    }

    void promoteDueLocked()
    {
        const TimePoint current = nowLocked();
        while (!delayed.empty() && delayed.begin()->first.first <= current) {
            auto node = delayed.extract(delayed.begin());
            deliverLocked(std::move(node.mapped().target), std::move(node.mapped().task));
        }
    }

    void scheduleLocked(Duration delay, Target target, Task task)
    {
        const TimePoint when = nowLocked() + std::max(delay, Duration::zero());
        delayed.emplace(std::pair(when, nextSequence++), DelayedTask { std::move(target), std::move(task) });
        if (!timerStarted) {
            timerStarted = true;
            std::thread([this] { timerLoop(); }).detach();
        }
        timerChanged.notify_all();
        // A runUntilIdle waiting on other work may now have a clock to move.
        mainChanged.notify_all();
    }

    void workerLoop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            workAvailable.wait(lock, [this] { return pendingJobsLocked() > 0; });
            Task job;
            for (auto& queue : jobs) {
                if (!queue.empty()) {
                    job = std::move(queue.front());
                    queue.pop_front();
                    break;
                }
            }
            --idleWorkers;
            ++runningJobs;
            lock.unlock();
            job();
            job = nullptr;  // captures die outside the lock: their destructors may dispatch
            lock.lock();
            --runningJobs;
            ++idleWorkers;
            mainChanged.notify_all();
        }
    }

    // Moves delayed tasks to their queues when the real clock reaches them. A ManualClock
    // tells us when it moves; any other source is looked at again every poll interval.
    void timerLoop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            promoteDueLocked();
            if (delayed.empty()) {
                timerChanged.wait(lock);
            } else if (!source) {
                // A copy: wait_until reads its argument while others may drop the entry.
                const TimePoint next = delayed.begin()->first.first;
                timerChanged.wait_until(lock, next);
            } else if (std::dynamic_pointer_cast<ManualClock>(source)) {
                timerChanged.wait(lock);
            } else {
                timerChanged.wait_for(lock, pollInterval);
            }
        }
    }

    void clockMoved()
    {
        std::lock_guard lock(mutex);
        promoteDueLocked();
        timerChanged.notify_all();
        mainChanged.notify_all();
    }

private:
    Runtime() = default;
};

std::atomic<bool> mainThreadClaimed { false };
std::mutex mainThreadMutex;
std::thread::id mainThreadId;

void claimMainThread()
{
    if (mainThreadClaimed.load())
        return;
    std::lock_guard lock(mainThreadMutex);
    if (!mainThreadClaimed.load()) {
        mainThreadId = std::this_thread::get_id();
        mainThreadClaimed.store(true);
    }
}

class MainQueue final : public Queue {
public:
    void async(Task task) override
    {
        auto& runtime = Runtime::shared();
        std::lock_guard lock(runtime.mutex);
        runtime.deliverLocked(MainTarget {}, std::move(task));
    }

    void asyncAfter(Duration delay, Task task) override
    {
        auto& runtime = Runtime::shared();
        std::lock_guard lock(runtime.mutex);
        runtime.scheduleLocked(delay, MainTarget {}, std::move(task));
    }

    const std::string& label() const override { return label_; }

private:
    std::string label_ = "main";
};

class GlobalQueue final : public Queue {
public:
    GlobalQueue(QualityOfService quality, std::string label)
        : quality_(quality)
        , label_(std::move(label))
    {
    }

    void async(Task task) override
    {
        auto& runtime = Runtime::shared();
        std::lock_guard lock(runtime.mutex);
        runtime.pushJobLocked(quality_, std::move(task));
    }

    void asyncAfter(Duration delay, Task task) override
    {
        auto& runtime = Runtime::shared();
        std::lock_guard lock(runtime.mutex);
        runtime.scheduleLocked(delay, quality_, std::move(task));
    }

    const std::string& label() const override { return label_; }

private:
    QualityOfService quality_;
    std::string label_;
};

class SerialQueue final : public Queue {
public:
    explicit SerialQueue(std::string label)
        : label_(std::move(label))
    {
    }

    void async(Task task) override
    {
        auto& runtime = Runtime::shared();
        std::lock_guard lock(runtime.mutex);
        runtime.pushSerialLocked(state_, std::move(task));
    }

    void asyncAfter(Duration delay, Task task) override
    {
        auto& runtime = Runtime::shared();
        std::lock_guard lock(runtime.mutex);
        runtime.scheduleLocked(delay, state_, std::move(task));
    }

    const std::string& label() const override { return label_; }

    const std::shared_ptr<SerialState>& state() const { return state_; }

private:
    std::string label_;
    std::shared_ptr<SerialState> state_ = std::make_shared<SerialState>();
};

// Leaves the main loop with nothing it could run; returns what it had to drop so that the
// caller destroys it outside the lock.
struct Dropped {
    std::deque<Task> mainTasks;
    std::array<std::deque<Task>, 4> jobs;
    std::map<std::pair<TimePoint, std::uint64_t>, DelayedTask> delayed;
    std::vector<std::deque<Task>> serialTasks;
};

Dropped dropEverythingLocked(Runtime& runtime)
{
    Dropped dropped;
    dropped.mainTasks.swap(runtime.mainTasks);
    dropped.jobs.swap(runtime.jobs);
    dropped.delayed.swap(runtime.delayed);
    std::vector<std::weak_ptr<SerialState>> alive;
    for (const auto& weak : runtime.serialQueues) {
        if (auto serial = weak.lock()) {
            dropped.serialTasks.push_back(std::move(serial->tasks));
            serial->tasks.clear();
            // A running drain job clears the flag itself when it finds the queue empty;
            // a queued one was just dropped.
            serial->active = serial->running;
            alive.push_back(weak);
        }
    }
    runtime.serialQueues = std::move(alive);
    return dropped;
}

}

struct ManualClock::State {
    std::atomic<Clock::rep> ticks { Clock::now().time_since_epoch().count() };
};

ManualClock::ManualClock()
    : state_(std::make_shared<State>())
{
}

TimePoint ManualClock::now() const
{
    return TimePoint(Clock::duration(state_->ticks.load()));
}

void ManualClock::advance(Duration by)
{
    if (by > Duration::zero())
        state_->ticks.fetch_add(std::chrono::duration_cast<Clock::duration>(by).count());
    Runtime::shared().clockMoved();
}

void ManualClock::advanceTo(TimePoint when)
{
    const Clock::rep target = when.time_since_epoch().count();
    Clock::rep current = state_->ticks.load();
    // The clock never runs backwards.
    while (current < target && !state_->ticks.compare_exchange_weak(current, target)) { }
    Runtime::shared().clockMoved();
}

void setTimeSource(std::shared_ptr<TimeSource> source)
{
    auto& runtime = Runtime::shared();
    std::shared_ptr<TimeSource> previous;
    {
        std::lock_guard lock(runtime.mutex);
        previous = std::exchange(runtime.source, std::move(source));
        runtime.promoteDueLocked();
        runtime.timerChanged.notify_all();
        runtime.mainChanged.notify_all();
    }
}

TimePoint now()
{
    auto& runtime = Runtime::shared();
    std::shared_ptr<TimeSource> source;
    {
        std::lock_guard lock(runtime.mutex);
        source = runtime.source;
    }
    return source ? source->now() : Clock::now();
}

Queue& main()
{
    static MainQueue* queue = new MainQueue;
    return *queue;
}

Queue& global(QualityOfService quality)
{
    static GlobalQueue* queues[] = {
        new GlobalQueue(QualityOfService::userInteractive, "global.user-interactive"),
        new GlobalQueue(QualityOfService::userInitiated, "global.user-initiated"),
        new GlobalQueue(QualityOfService::utility, "global.utility"),
        new GlobalQueue(QualityOfService::background, "global.background"),
    };
    return *queues[static_cast<std::size_t>(quality)];
}

std::shared_ptr<Queue> makeSerialQueue(std::string label)
{
    auto queue = std::make_shared<SerialQueue>(std::move(label));
    auto& runtime = Runtime::shared();
    std::lock_guard lock(runtime.mutex);
    std::erase_if(runtime.serialQueues, [](const auto& weak) { return weak.expired(); });
    runtime.serialQueues.push_back(queue->state());
    return queue;
}

bool isMainThread()
{
    if (mainThreadClaimed.load()) {
        std::lock_guard lock(mainThreadMutex);
        return std::this_thread::get_id() == mainThreadId;
    }
    return ::syscall(SYS_gettid) == ::getpid();
}

namespace {

enum class Step { ranTask, idle, waited, timedOut };

// One step of the main loop: runs a ready main task, or moves a manual clock to the next
// delayed task when nothing else can happen, or waits for the other threads: a little, when
// `lookAgain` (a condition nobody tells of its change), else until they tell the loop of work.
Step runStep(Clock::time_point deadline, bool stopWhenIdle, bool lookAgain = true, bool countExternalWork = true)
{
    auto& runtime = Runtime::shared();
    std::unique_lock lock(runtime.mutex);
    runtime.promoteDueLocked();
    if (!runtime.mainTasks.empty()) {
        Task task = std::move(runtime.mainTasks.front());
        runtime.mainTasks.pop_front();
        lock.unlock();
        task();
        return Step::ranTask;
    }
    if (!runtime.backgroundBusyLocked(countExternalWork)) {
        auto manual = std::dynamic_pointer_cast<ManualClock>(runtime.source);
        if (manual && !runtime.delayed.empty()) {
            const TimePoint when = runtime.delayed.begin()->first.first;
            lock.unlock();
            manual->advanceTo(when);
            return Step::waited;
        }
        if (stopWhenIdle)
            return Step::idle;
    }
    if (Clock::now() >= deadline)
        return Step::timedOut;
    runtime.mainChanged.wait_until(lock, lookAgain ? std::min(deadline, Clock::now() + pollInterval) : deadline);
    return Step::waited;
}

}

namespace {

std::atomic<Duration::rep> defaultWaitTicks {std::chrono::duration_cast<Duration>(std::chrono::seconds(10)).count()};

}

Duration defaultWait()
{
    return Duration(defaultWaitTicks.load());
}

void setDefaultWait(Duration bound)
{
    defaultWaitTicks = bound.count();
}

bool runUntilIdle(Duration timeout)
{
    return runUntilIdleUnless({}, timeout, true);
}

bool runUntilIdleUnless(const std::function<bool()>& interrupt, Duration timeout, bool waitForExternalWork)
{
    claimMainThread();
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (interrupt && interrupt())
            return true;
        // Asleep between events: whatever makes `interrupt` true wakes the loop with a task.
        switch (runStep(deadline, true, false, waitForExternalWork)) {
        case Step::idle:
            return true;
        case Step::timedOut:
            return false;
        case Step::ranTask:
        case Step::waited:
            if (Clock::now() >= deadline) {
                // Work done in the last step may have made the loop idle just in time.
                return runStep(Clock::time_point::min(), true, false, waitForExternalWork) == Step::idle;
            }
            break;
        }
    }
}

bool hasExternalWork()
{
    auto& runtime = Runtime::shared();
    std::lock_guard lock(runtime.mutex);
    return runtime.externalWork > 0;
}

bool runUntilSettled(Duration timeout, const std::function<bool()>& interrupt)
{
    const auto deadline = Clock::now() + timeout;
    auto& runtime = Runtime::shared();
    for (;;) {
        if (!runUntilIdleUnless(interrupt, std::max(Duration::zero(), std::chrono::duration_cast<Duration>(deadline - Clock::now())), true))
            return false;
        if (interrupt && interrupt())
            return true;
        TimePoint next;
        {
            std::lock_guard lock(runtime.mutex);
            // Under another clock than the real one, runUntilIdle has brought them forward already.
            if (runtime.source || runtime.delayed.empty())
                return true;
            next = runtime.delayed.begin()->first.first;
        }
        if (next > deadline)
            return true;
        // Asleep until that task falls due, or until something else comes first.
        runStep(next, false, false);
    }
}

namespace {

bool runUntilHolds(const std::function<bool()>& condition, Duration timeout, bool lookAgain)
{
    claimMainThread();
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (runStep(deadline, false, lookAgain) == Step::timedOut)
            return condition();
    }
}

}

bool runUntil(const std::function<bool()>& condition, Duration timeout)
{
    return runUntilHolds(condition, timeout, true);
}

bool runUntilTaskMakes(const std::function<bool()>& condition, Duration timeout)
{
    return runUntilHolds(condition, timeout, false);
}

namespace {

// One more, or one fewer, of the work `counter` counts; the main loop's waits look again at a release.
void countWork(std::size_t Runtime::*counter, bool begins)
{
    auto& runtime = Runtime::shared();
    std::lock_guard lock(runtime.mutex);
    if (begins) {
        ++(runtime.*counter);
        return;
    }
    --(runtime.*counter);
    runtime.mainChanged.notify_all();
}

std::atomic<std::uint64_t> externalWorkCount = 0;

}

ExternalWork::ExternalWork()
{
    countWork(&Runtime::externalWork, true);
    ++externalWorkCount;
}

std::uint64_t externalWorkBegun()
{
    return externalWorkCount.load();
}

ExternalWork::~ExternalWork()
{
    countWork(&Runtime::externalWork, false);
}

DueBeforeEnd::DueBeforeEnd()
{
    countWork(&Runtime::dueBeforeEnd, true);
}

DueBeforeEnd::~DueBeforeEnd()
{
    countWork(&Runtime::dueBeforeEnd, false);
}

bool hasWorkDueBeforeEnd()
{
    auto& runtime = Runtime::shared();
    std::lock_guard lock(runtime.mutex);
    return runtime.dueBeforeEnd > 0;
}

struct Group::State {
    std::mutex mutex;
    std::condition_variable left;
    std::size_t entered = 0;
    std::vector<std::function<void()>> notifications;
};

Group::Group()
    : state_(std::make_shared<State>())
{
}

void Group::enter()
{
    std::lock_guard lock(state_->mutex);
    ++state_->entered;
}

void Group::leave()
{
    std::vector<std::function<void()>> notifications;
    {
        std::lock_guard lock(state_->mutex);
        // An unbalanced leave must not fire the notifications a second time.
        if (state_->entered == 0)
            return;
        if (--state_->entered > 0)
            return;
        notifications.swap(state_->notifications);
        state_->left.notify_all();
    }
    for (auto& notification : notifications)
        notification();
}

void Group::notify(Queue& queue, Task task)
{
    // A serial queue is kept alive until the notification is delivered.
    std::function<void()> deliver;
    if (auto* serial = dynamic_cast<SerialQueue*>(&queue)) {
        deliver = [state = serial->state(), task = std::move(task)]() mutable {
            auto& runtime = Runtime::shared();
            std::lock_guard lock(runtime.mutex);
            runtime.pushSerialLocked(state, std::move(task));
        };
    } else {
        deliver = [&queue, task = std::move(task)]() mutable { queue.async(std::move(task)); };
    }
    {
        std::lock_guard lock(state_->mutex);
        if (state_->entered > 0) {
            state_->notifications.push_back(std::move(deliver));
            return;
        }
    }
    deliver();
}

bool Group::wait(Duration timeout)
{
    std::unique_lock lock(state_->mutex);
    return state_->left.wait_for(lock, timeout, [this] { return state_->entered == 0; });
}

void resetForTesting()
{
    auto& runtime = Runtime::shared();
    std::shared_ptr<TimeSource> previousSource;
    // Tasks still running may queue more work as they finish; give them a moment and drop
    // that too, so that the next test starts from an empty loop.
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    for (;;) {
        Dropped dropped;
        bool running = false;
        {
            std::lock_guard lock(runtime.mutex);
            dropped = dropEverythingLocked(runtime);
            if (runtime.source)
                previousSource = std::exchange(runtime.source, nullptr);
            running = runtime.runningJobs > 0;
            runtime.timerChanged.notify_all();
        }
        // `dropped` dies here, outside the lock: the tasks' captures may dispatch.
        if (!running || Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}
