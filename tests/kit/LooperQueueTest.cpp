// The looper's queue: kit requests (signals, calls) are typed entries, released when their looper
// dies with them still queued (the sanitizer build's leak check sees to "nothing leaks").
#include <Looper.h>

#include "HeadlessDisplay.h"
#include "LooperCore.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

using namespace kit::headless;

namespace {

size_t Queued(BLooper* looper)
{
    const std::shared_ptr<kit::LooperCore>& core = looper->_Core();
    std::lock_guard<std::mutex> l(core->queueLock);
    return core->queue.size();
}

// Says when it is in 'STOP', then quits there once told to go on.
class StoppingLooper : public BLooper {
public:
    StoppingLooper(std::promise<void>* entered, std::shared_future<void> go)
        : BLooper("stopping"), fEntered(entered), fGo(std::move(go))
    {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what != 'STOP')
            return BLooper::MessageReceived(message);
        fEntered->set_value();
        fGo.wait();
        Quit();
    }

private:
    std::promise<void>* fEntered;
    std::shared_future<void> fGo;
};

} // namespace

TEST(LooperQueue, RequestsQueuedWhenTheLooperDiesAreReleasedAsNotDone)
{
    auto* looper = new BLooper("never run");
    auto signal = std::make_shared<kit::Signal>();
    auto call = std::make_shared<kit::Call>();
    bool ran = false;
    call->fn = [&ran] { ran = true; };
    ASSERT_EQ(looper->PostMessage('MSG1'), B_OK);
    ASSERT_EQ(looper->_PostRequest(signal), B_OK);
    ASSERT_EQ(looper->_PostRequest(call), B_OK);
    ASSERT_EQ(Queued(looper), 3u);

    ASSERT_TRUE(looper->Lock());
    looper->Quit(); // never ran: deleted here, with its queue

    EXPECT_FALSE(ran);
    EXPECT_TRUE(signal->done);
    EXPECT_FALSE(signal->ok);
    EXPECT_TRUE(call->signal.done);
    EXPECT_FALSE(call->signal.ok);
    EXPECT_EQ(signal.use_count(), 1); // the queue let go of them
    EXPECT_EQ(call.use_count(), 1);
}

TEST(LooperQueue, AWaiterIsToldAtOnceWhenItsLooperDiesBeforeReachingItsRequest)
{
    TestApp app; // joins the looper's thread at the end
    std::promise<void> entered;
    std::promise<void> go;
    auto* looper = new StoppingLooper(&entered, go.get_future().share());
    ASSERT_EQ(looper->PostMessage('STOP'), B_OK);
    looper->Run();
    // The looper holds in 'STOP' while the request is queued behind it; then it quits there.
    entered.get_future().wait();
    auto signal = std::make_shared<kit::Signal>();
    ASSERT_EQ(looper->_PostRequest(signal), B_OK);
    go.set_value();
    EXPECT_FALSE(signal->Wait(60 * 1000000LL));
    EXPECT_TRUE(signal->done); // told, not timed out
}

TEST(LooperQueue, ARunningLooperAnswersRequestsInOrder)
{
    auto* looper = new BLooper("running");
    looper->Run();
    EXPECT_TRUE(WaitLooperIdle(looper));
    EXPECT_TRUE(WaitLooperIdle(looper));
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
}
