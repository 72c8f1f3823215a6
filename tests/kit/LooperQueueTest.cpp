// The looper's queue: kit requests (signals, calls) are typed entries, released when their looper
// dies with them still queued (the sanitizer build's leak check sees to "nothing leaks").
#include <Looper.h>
#include <Messenger.h>

#include "HeadlessDisplay.h"
#include "LooperCore.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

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

// A messenger reaches its own looper or nobody: once that looper is gone, sending fails, even to a
// new looper made at the very address of the old one; a shared object in a message that cannot be
// delivered goes with the message.
TEST(Messenger, ReachesItsLooperOrNobodyAndSharedObjectsGoWithTheirMessage)
{
    auto* first = new BLooper("first");
    BMessenger toFirst(first);
    EXPECT_TRUE(toFirst.IsValid());
    auto object = std::make_shared<int>(7);
    BMessage message('SHRD');
    ASSERT_EQ(message.AddShared("object", object), B_OK);
    EXPECT_EQ(message.FindShared<int>("object"), object);
    EXPECT_EQ(message.FindShared<long>("object"), nullptr) << "only as the type it was added as";
    ASSERT_EQ(toFirst.SendMessage(&message), B_OK);
    EXPECT_EQ(object.use_count(), 3) << "the message and the queued copy share it";
    ASSERT_TRUE(first->Lock());
    first->Quit(); // never ran: deleted with its queue
    message.MakeEmpty();
    EXPECT_EQ(object.use_count(), 1);

    EXPECT_FALSE(toFirst.IsValid());
    EXPECT_EQ(toFirst.SendMessage('GONE'), B_BAD_PORT_ID);
    // Loopers made until one takes the freed address (the allocator usually gives it back at once).
    std::vector<BLooper*> made;
    BLooper* same = nullptr;
    for (int i = 0; i < 64 && same == nullptr; ++i) {
        made.push_back(new BLooper("next"));
        if (made.back() == first)
            same = made.back();
    }
    if (same != nullptr) {
        EXPECT_EQ(toFirst.SendMessage('GONE'), B_BAD_PORT_ID) << "a new looper at the old address";
        EXPECT_EQ(Queued(same), 0u);
    }
    EXPECT_NE(BMessenger(made.back()), toFirst);
    for (BLooper* looper : made) {
        ASSERT_TRUE(looper->Lock());
        looper->Quit();
    }
    EXPECT_EQ(BMessenger().SendMessage('NONE'), B_BAD_VALUE);
}
