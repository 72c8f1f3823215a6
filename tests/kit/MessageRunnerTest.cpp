// BMessageRunner: copies of its message reach the target at its interval, as many as its count, none
// after it is deleted, and it stops by itself when the target has gone.
#include <Looper.h>
#include <MessageRunner.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uint32 kTick = 'TICK';

// Counts the ticks it receives and the time of each.
class TickLooper : public BLooper {
public:
    TickLooper() : BLooper("ticks") {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what != kTick)
            return BLooper::MessageReceived(message);
        std::lock_guard<std::mutex> guard(lock);
        times.push_back(system_time());
        changed.notify_all();
    }
    // Waits (at most a minute, a bound for a broken runner) until `n` ticks came.
    bool WaitFor(size_t n)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::minutes(1), [&] { return times.size() >= n; });
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return times.size();
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<bigtime_t> times;
};

struct Looper {
    Looper() : looper(new TickLooper) { looper->Run(); }
    ~Looper()
    {
        if (looper->Lock())
            looper->Quit();
    }
    TickLooper* looper;
};

} // namespace

TEST(MessageRunner, SendsAtItsIntervalAndNotBeforeTheFirst)
{
    Looper l;
    const BMessage tick(kTick);
    const bigtime_t start = system_time();
    {
        BMessageRunner runner(BMessenger(l.looper), &tick, 20000);
        ASSERT_EQ(runner.InitCheck(), B_OK);
        ASSERT_TRUE(l.looper->WaitFor(3));
    }
    std::lock_guard<std::mutex> guard(l.looper->lock);
    // The n-th copy comes no sooner than n intervals after the start. (A busy looper may take two
    // copies one right after the other, so the gaps between arrivals tell nothing.)
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GE(l.looper->times[i] - start, bigtime_t(i + 1) * 20000 - 1000) << i;
}

TEST(MessageRunner, SendsItsCountAndNoMore)
{
    Looper l;
    const BMessage tick(kTick);
    BMessageRunner runner(BMessenger(l.looper), tick, 1000, 2);
    ASSERT_TRUE(l.looper->WaitFor(2));
    int32 left = -1;
    // Wait for the runner to say it has nothing left, then check no third copy is on its way.
    for (;;) {
        ASSERT_EQ(runner.GetInfo(nullptr, &left), B_OK);
        if (left == 0)
            break;
        std::this_thread::yield();
    }
    // A marker sent after the runner is done arrives after anything the runner sent.
    BMessenger(l.looper).SendMessage(kTick);
    ASSERT_TRUE(l.looper->WaitFor(3));
    EXPECT_EQ(l.looper->Count(), 3u);
}

TEST(MessageRunner, NothingArrivesAfterItIsDeleted)
{
    Looper l;
    const BMessage tick(kTick);
    auto* runner = new BMessageRunner(BMessenger(l.looper), &tick, 500);
    ASSERT_TRUE(l.looper->WaitFor(2));
    delete runner;
    // The marker goes after the deletion; nothing the runner sent can come after it.
    const size_t before = l.looper->Count();
    BMessenger(l.looper).SendMessage(kTick);
    ASSERT_TRUE(l.looper->WaitFor(before + 1));
    // Any later arrival would be a copy sent after the destructor returned: give it the chance by
    // making another round trip through the queue.
    BMessenger(l.looper).SendMessage(kTick);
    ASSERT_TRUE(l.looper->WaitFor(before + 2));
    EXPECT_EQ(l.looper->Count(), before + 2);
}

TEST(MessageRunner, RefusesWhatCannotRunAndStopsWhenTheTargetGoes)
{
    const BMessage tick(kTick);
    struct Case {
        bool message;
        bigtime_t interval;
        int32 count;
    } cases[] = {{false, 1000, -1}, {true, 0, -1}, {true, -5, -1}, {true, 1000, 0}};
    Looper l;
    for (const Case& c : cases) {
        BMessageRunner runner(BMessenger(l.looper), c.message ? &tick : nullptr, c.interval, c.count);
        EXPECT_EQ(runner.InitCheck(), B_BAD_VALUE) << c.interval << " " << c.count;
        EXPECT_EQ(runner.SetInterval(1000), B_BAD_VALUE);
    }
    EXPECT_EQ(BMessageRunner(BMessenger(), &tick, 1000).InitCheck(), B_BAD_VALUE);

    // A target that quits: the runner stops sending on its own (its count drops to 0).
    auto* gone = new TickLooper;
    gone->Run();
    BMessageRunner runner(BMessenger(gone), &tick, 1000);
    ASSERT_TRUE(gone->WaitFor(1));
    gone->Lock();
    gone->Quit();
    for (int32 left = -1; left != 0;) {
        ASSERT_EQ(runner.GetInfo(nullptr, &left), B_OK);
        std::this_thread::yield();
    }
}

TEST(MessageRunner, SetIntervalMovesTheNextCopy)
{
    Looper l;
    const BMessage tick(kTick);
    // An hour: nothing would come during the test.
    BMessageRunner runner(BMessenger(l.looper), &tick, 3600000000LL);
    bigtime_t interval = 0;
    ASSERT_EQ(runner.GetInfo(&interval, nullptr), B_OK);
    EXPECT_EQ(interval, 3600000000LL);
    ASSERT_EQ(runner.SetInterval(1000), B_OK);
    ASSERT_TRUE(l.looper->WaitFor(2));
    EXPECT_EQ(runner.SetInterval(0), B_BAD_VALUE);
}
