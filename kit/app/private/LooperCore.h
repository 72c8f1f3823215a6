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

// A function to run in a looper's thread with the looper locked.
struct Call {
    std::function<void()> fn;
    Signal signal;
};

// One entry of a looper's queue: a message for a handler, or a kit request, which the queue
// holds by type rather than as a pointer inside a message:
// - signal: set (true) once everything queued before it has been handled (a window: and drawn);
// - call: run, then its signal set.
// A request still queued when its looper dies is released with its signal set to false.
struct QueuedMessage {
    std::unique_ptr<BMessage> message;
    BHandler* target = nullptr;
    std::shared_ptr<Signal> signal;
    std::shared_ptr<Call> call;

    bool IsRequest() const { return message == nullptr; }
    void Release(); // a request not handled: its waiter is told so
};

struct LooperCore {
    // The looper's identity for messengers: unique in the process, never reused.
    int64 token = 0;

    // Queue.
    std::mutex queueLock;
    std::condition_variable queueCond;
    std::deque<QueuedMessage> queue;
    bool accepting = true; // false once quitting: posts fail
    bool quitNow = false;  // the loop ends at its next check
    bool woken = false;    // the loop looks at its state once more (drawing asked from another thread)
    // Empties the queue, releasing the requests in it (queueLock held).
    void DropQueue();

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
