/*
 * Runs the application's main loop in the thread that calls Run, joining a looper's message queue
 * to an optional display link made by a registered factory. Each turn waits for display events or
 * a posted message, dispatches the events, empties the queue, pulses when due and joins window
 * threads that have ended. Quit only raises flags and wakes the loop; Run then quits the remaining
 * windows before it returns. The factory has to be set before the application is constructed,
 * because _Init asks for it once.
 */
#include <Application.h>
#include <Clipboard.h>

#include "DisplayLink.h"
#include "LooperCore.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

BApplication* be_app = nullptr;

namespace kit {
void ReapLaunchedChildren(); // Roster.cpp

namespace {
DisplayLinkFactory gDisplayLinkFactory = nullptr;
}

void SetDisplayLinkFactory(DisplayLinkFactory factory) { gDisplayLinkFactory = factory; }
DisplayLinkFactory GetDisplayLinkFactory() { return gDisplayLinkFactory; }
} // namespace kit

BApplication::BApplication(const char* signature) : BLooper(signature) { _Init(signature, nullptr); }

BApplication::BApplication(const char* signature, status_t* error) : BLooper(signature) { _Init(signature, error); }

void BApplication::_Init(const char* signature, status_t* error)
{
    fSignature = signature ? signature : "";
    be_app = this;
    std::string reason;
    kit::DisplayLinkFactory factory = kit::GetDisplayLinkFactory();
    fLink = factory != nullptr ? factory(&reason) : nullptr;
    fDisplay = fLink != nullptr ? fLink->Display() : nullptr;
    // Having no factory is no error: the application then runs on its queue alone. Only a factory
    // that returns no link counts as a failure.
    if (factory != nullptr && fLink == nullptr) {
        fInitStatus = B_ERROR;
        if (error != nullptr) {
            *error = B_ERROR;
            return;
        }
        std::fprintf(stderr, "brisvane: cannot open the display: %s\n", reason.c_str());
        std::exit(1);
    }
    fInitStatus = B_OK;
    if (error != nullptr)
        *error = B_OK;
}

BApplication::~BApplication()
{
    // Run has already quit the windows when fQuitting is set; this covers an application whose Run
    // never got that far.
    if (!fQuitting)
        _QuitAllWindows();
    kit::JoinThreads(true);
    // Posting calls _Woken, which uses fLink, under the registry lock. Leaving the registry first
    // means that no poster can reach the link while it is deleted below.
    _Unregister();
    // A clipboard calls its backend with its own lock held, and _SetBackend takes the same lock,
    // so no backend call is still running once these two return.
    be_clipboard->_SetBackend(nullptr);
    be_primary_selection->_SetBackend(nullptr);
    delete fLink;
    fLink = nullptr;
    fDisplay = nullptr;
    kit::ReapLaunchedChildren();
    if (be_app == this)
        be_app = nullptr;
}

// With a display the loop sleeps in WaitForEvents, where the queue's condition variable cannot
// reach it, so a post has to wake the link as well.
void BApplication::_Woken()
{
    if (fLink != nullptr)
        fLink->Wake();
}

thread_id BApplication::Run()
{
    std::shared_ptr<kit::LooperCore> core = _Core();
    {
        std::lock_guard<std::mutex> l(core->queueLock);
        core->started = true;
        core->threadId = std::this_thread::get_id();
        core->threadNumber = find_thread();
    }
    fRunning = true;
    if (Lock()) {
        ReadyToRun();
        Unlock();
    }
    bigtime_t nextPulse = system_time() + fPulseRate;
    while (!_QuitPending()) {
        bigtime_t now = system_time();
        // Times are in microseconds: the loop sleeps 100 ms at most, and less when a pulse is
        // nearer. With 30000 left the timeout is 30000; with the pulse already overdue it is 0.
        bigtime_t timeout = 100000;
        if (fPulseRate > 0)
            timeout = std::max<bigtime_t>(0, std::min(timeout, nextPulse - now));
        {
            std::lock_guard<std::mutex> l(core->queueLock);
            if (!core->queue.empty())
                timeout = 0;
        }
        if (fLink != nullptr) {
            fLink->WaitForEvents(timeout);
            fLink->DispatchEvents();
        } else {
            std::unique_lock<std::mutex> l(core->queueLock);
            core->queueCond.wait_for(l, std::chrono::microseconds(timeout),
                                     [&] { return !core->queue.empty() || core->quitNow; });
        }
        // Deadline 0 takes what is queued without waiting, as the wait was done above. False means
        // that the loop has to end.
        if (!_DrainQueue(0, INT32_MAX, false))
            break;
        if (fPulseRate > 0 && system_time() >= nextPulse) {
            if (Lock()) {
                Pulse();
                Unlock();
            }
            // A pulse due at 1.0 s that finishes at 1.02 s puts the next at 1.5 s with the default
            // rate. One that finishes at 2.7 s puts it at 2.7 s, so missed pulses are dropped, not
            // made up in a burst.
            nextPulse = std::max(nextPulse + fPulseRate, system_time());
        }
        kit::JoinThreads(false);
    }
    fQuitting = true;
    _QuitAllWindows();
    kit::JoinThreads(true);
    if (fLink != nullptr)
        fLink->DispatchEvents(); // let the server drop the windows that went
    fRunning = false;
    return core->threadNumber;
}

namespace {
// Locks a window of a snapshot through its looper core, which outlives the window: false when the
// window is gone or going (its thread has left the table of live loopers before it deletes the
// window, and deletes it with this lock held, so a window still live once locked stays alive).
bool LockLive(const kit::WindowRef& ref)
{
    if (!ref.core->Lock())
        return false;
    // This must follow the lock: checked before it, the window could be deleted in between.
    if (!BLooper::IsValid(ref.window)) {
        ref.core->Unlock();
        return false;
    }
    return true;
}
} // namespace

void BApplication::_QuitAllWindows()
{
    // Each Quit waits for the window's thread to end (or deletes a window that never ran).
    for (int guard = 0; guard < 100000; guard++) {
        // The list is taken afresh on each pass, since quitting one window may close others. A
        // window that cannot be locked is already going, and the next pass looks again.
        std::vector<kit::WindowRef> windows = fLink != nullptr ? fLink->WindowRefs() : std::vector<kit::WindowRef>();
        if (windows.empty())
            break;
        // No Unlock follows, because BLooper::Quit gives up the caller's hold and the window is
        // gone afterwards.
        if (LockLive(windows.front()))
            windows.front().window->Quit();
    }
}

// Unlike BLooper::Quit, this neither deletes the object nor waits, so it can be called from any
// thread and the application may live on the stack.
void BApplication::Quit()
{
    std::shared_ptr<kit::LooperCore> core = _Core();
    {
        std::lock_guard<std::mutex> l(core->queueLock);
        core->accepting = false;
        core->quitNow = true;
    }
    core->queueCond.notify_all();
    _Woken();
}

bool BApplication::QuitRequested()
{
    if (fLink == nullptr)
        return true;
    // The first refusal ends the round, so later windows are not asked. Windows already going are
    // passed over and cannot refuse.
    for (const kit::WindowRef& ref : fLink->WindowRefs()) {
        if (!LockLive(ref))
            continue;
        bool agrees = ref.window->QuitRequested();
        ref.core->Unlock();
        if (!agrees)
            return false;
    }
    return true;
}

void BApplication::DispatchMessage(BMessage* message, BHandler* target)
{
    if (target == this) {
        switch (message->what) {
        case B_QUIT_REQUESTED:
            if (QuitRequested())
                Quit();
            return;
        case B_PULSE: Pulse(); return;
        case B_READY_TO_RUN: ReadyToRun(); return;
        case B_ABOUT_REQUESTED: AboutRequested(); return;
        default: break;
        }
    }
    BLooper::DispatchMessage(message, target);
}

void BApplication::MessageReceived(BMessage* message) { BLooper::MessageReceived(message); }
void BApplication::ReadyToRun() {}
void BApplication::Pulse() {}
void BApplication::AboutRequested() {}
void BApplication::WindowCloseRequested(BLooper*) {}

void BApplication::SetPulseRate(bigtime_t rate)
{
    // A negative rate counts as 0. The wake makes the loop work out its timeout again; a pulse
    // already scheduled keeps its time, and the new rate counts from there.
    fPulseRate = rate < 0 ? 0 : rate;
    _Woken();
}

status_t BApplication::SetWindowIcon(int32 width, int32 height, const uint32* argb)
{
    if (fLink == nullptr)
        return B_NO_INIT;
    return fLink->SetIcon(width, height, argb) ? B_OK : B_BAD_VALUE;
}

int32 BApplication::CountWindows() const { return fLink != nullptr ? int32(fLink->Windows().size()) : 0; }

BWindow* BApplication::WindowAt(int32 index) const
{
    // Works on a snapshot, so an index taken from CountWindows may answer null if a window closed
    // meanwhile.
    std::vector<BWindow*> windows = fLink != nullptr ? fLink->Windows() : std::vector<BWindow*>();
    if (index < 0 || size_t(index) >= windows.size())
        return nullptr;
    return windows[size_t(index)];
}
