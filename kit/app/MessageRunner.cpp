/*
 * Sends copies of one message on a schedule, from a thread of its own. The constructor fills in
 * the schedule and starts the thread; the setters change it under fLock, bump fChanges and notify
 * fWake. Run sleeps on fWake until fNext, then posts a copy through fTarget.
 */
#include "MessageRunner.h"

#include <chrono>

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval, int32 count)
    : fTarget(target), fInterval(interval), fCount(count)
{
    if (message == nullptr || interval <= 0 || !target.IsValid() || count == 0)
        return;
    fMessage = *message;
    fInit = B_OK;
    fNext = system_time() + interval;
    // Started last: the fields above are written without fLock, which works only while no other
    // thread can see them.
    fThread = std::thread([this] { Run(); });
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval, int32 count)
    : BMessageRunner(target, &message, interval, count)
{}

BMessageRunner::~BMessageRunner()
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        fQuit = true;
    }
    fWake.notify_all();
    // After an early return in the constructor there is no thread to join. Otherwise the join also
    // waits out a send in progress.
    if (fThread.joinable())
        fThread.join();
}

status_t BMessageRunner::SetInterval(bigtime_t interval)
{
    if (fInit != B_OK || interval <= 0)
        return B_BAD_VALUE;
    {
        std::lock_guard<std::mutex> guard(fLock);
        fInterval = interval;
        fNext = system_time() + interval;
        ++fChanges;
    }
    fWake.notify_all();
    return B_OK;
}

status_t BMessageRunner::SetCount(int32 count)
{
    if (fInit != B_OK)
        return B_BAD_VALUE;
    {
        std::lock_guard<std::mutex> guard(fLock);
        fCount = count;
        fNext = system_time() + fInterval;
        ++fChanges;
    }
    fWake.notify_all();
    return B_OK;
}

status_t BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
    if (fInit != B_OK)
        return B_BAD_VALUE;
    std::lock_guard<std::mutex> guard(fLock);
    if (interval != nullptr)
        *interval = fInterval;
    if (count != nullptr)
        *count = fCount;
    return B_OK;
}

void BMessageRunner::Run()
{
    std::unique_lock<std::mutex> lock(fLock);
    while (!fQuit) {
        if (fCount == 0) {
            // A spent count parks the thread rather than ending it, so a later SetCount can start
            // it again.
            fWake.wait(lock, [&] { return fQuit || fCount != 0; });
            continue;
        }
        const bigtime_t now = system_time();
        if (now < fNext) {
            const unsigned changes = fChanges;
            // With fNext 500 and now 200 this waits up to 300 microseconds; a setter ends it early
            // and the loop starts over with the new fNext.
            fWake.wait_for(lock, std::chrono::microseconds(fNext - now), [&] { return fQuit || fChanges != changes; });
            continue;
        }
        // Late wake-ups do not pile up copies: the next one is an interval from now.
        fNext = now + fInterval;
        if (fCount > 0)
            --fCount;
        BMessage copy(fMessage);
        // Unlocked while sending, so that setters and GetInfo need not wait for the post.
        lock.unlock();
        const status_t sent = fTarget.SendMessage(&copy);
        lock.lock();
        if (sent != B_OK)
            fCount = 0; // the target is gone: nothing more to send
    }
}
