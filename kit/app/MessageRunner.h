// BMessageRunner: sends a copy of a message to a target every `interval` microseconds, `count` times
// (a negative count: until the runner is deleted). The first copy goes one interval after the runner
// is made. The runner has a thread of its own that only waits and sends; a target that has gone
// makes it stop sending. Deleting the runner stops it: no copy is sent after the destructor returns.
// Not copyable; make, change and delete it on one thread.
#pragma once

#include <Message.h>
#include <Messenger.h>
#include <SupportDefs.h>

#include <condition_variable>
#include <mutex>
#include <thread>

class BMessageRunner {
public:
    BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval, int32 count = -1);
    BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval, int32 count = -1);
    ~BMessageRunner();
    BMessageRunner(const BMessageRunner&) = delete;
    BMessageRunner& operator=(const BMessageRunner&) = delete;

    // B_OK while the runner is set up to send (a valid target, a message, an interval above 0);
    // B_BAD_VALUE otherwise, and then it sends nothing.
    status_t InitCheck() const { return fInit; }

    // The next copy goes one new interval after the call; the count starts again.
    status_t SetInterval(bigtime_t interval);
    status_t SetCount(int32 count);
    // The interval and the copies still to send (negative: no end).
    status_t GetInfo(bigtime_t* interval, int32* count) const;

private:
    void Run();

    BMessenger fTarget;
    BMessage fMessage;
    status_t fInit = B_BAD_VALUE;

    mutable std::mutex fLock;
    std::condition_variable fWake;
    bigtime_t fInterval = 0;
    int32 fCount = 0;
    bigtime_t fNext = 0; // system_time of the next copy
    bool fQuit = false;
    unsigned fChanges = 0; // bumped by every setter, so the thread reads the new schedule
    std::thread fThread;
};
