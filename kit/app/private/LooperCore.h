// Kit-internal state of a looper that may outlive the looper object: its queue, its recursive lock and
// the end of its thread. Shared by the looper and by whoever waits on it.
#pragma once

#include <Message.h>
#include <SupportDefs.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class BHandler;
class BLooper;

namespace kit {

// Kit-internal message codes.
enum : uint32 {
    kMsgSync = B_FOURCC('_', 'k', 'S', 'Y'),     // "signal": pointer to a std::shared_ptr<Signal>
    kMsgRun = B_FOURCC('_', 'k', 'R', 'N'),      // "call": pointer to a std::shared_ptr<Call>
};

struct Signal {
    std::mutex lock;
    std::condition_variable cond;
    bool done = false;
    bool ok = false;
    void Set(bool success)
    {
        std::lock_guard<std::mutex> l(lock);
        done = true;
        ok = success;
        cond.notify_all();
    }
    // True when set with success before the deadline.
    bool Wait(bigtime_t timeout);
};

// A function to run in a looper's thread with the looper locked (kMsgRun).
struct Call {
    std::function<void()> fn;
    Signal signal;
};

struct QueuedMessage {
    std::unique_ptr<BMessage> message;
    BHandler* target = nullptr;
};

struct LooperCore {
    // Queue.
    std::mutex queueLock;
    std::condition_variable queueCond;
    std::deque<QueuedMessage> queue;
    bool accepting = true; // false once quitting: posts fail
    bool quitNow = false;  // the loop ends at its next check
    bool woken = false;    // the loop looks at its state once more (drawing asked from another thread)

    // Recursive lock.
    std::mutex lockMutex;
    std::condition_variable lockCond;
    std::thread::id owner;
    int32 count = 0;
    bool deleted = false;

    bool Lock(bigtime_t timeout = -1);
    void Unlock();
    bool HeldByCaller();

    // Thread.
    std::thread::id threadId;
    thread_id threadNumber = -1;
    bool started = false;
    std::mutex doneLock;
    std::condition_variable doneCond;
    bool done = false;
    void MarkDone();
    void WaitDone();
};

// Registers a finished or running looper thread for joining at the end of BApplication::Run.
void AdoptThread(std::thread thread, std::shared_ptr<LooperCore> core);
// Joins the threads whose loopers are done; with all, waits for every one.
void JoinThreads(bool all);
int32 CountLiveThreads();

} // namespace kit
