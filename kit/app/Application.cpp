#include <Application.h>
#include <Clipboard.h>

#include "../display/DisplayServer.h"
#include "LooperCore.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

BApplication* be_app = nullptr;

namespace kit {
// The windows that exist, in creation order (Window.cpp).
std::vector<BWindow*> AllWindows();
// The same, each with its looper core, taken together while the windows are sure to be alive.
struct WindowRef {
    BLooper* window;
    std::shared_ptr<LooperCore> core;
};
std::vector<WindowRef> AllWindowRefs();
void ReapLaunchedChildren(); // Roster.cpp
}

BApplication::BApplication(const char* signature) : BLooper(signature)
{
    _Init(signature, nullptr);
}

BApplication::BApplication(const char* signature, status_t* error) : BLooper(signature)
{
    _Init(signature, error);
}

void BApplication::_Init(const char* signature, status_t* error)
{
    fSignature = signature ? signature : "";
    be_app = this;
    std::string reason;
    fDisplay = kit::DisplayServer::Create(&reason);
    if (fDisplay == nullptr) {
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
    if (!fQuitting)
        _QuitAllWindows();
    kit::JoinThreads(true);
    _Unregister();
    if (be_clipboard != nullptr)
        be_clipboard->_SetBackend(nullptr);
    delete fDisplay;
    fDisplay = nullptr;
    kit::ReapLaunchedChildren();
    if (be_app == this)
        be_app = nullptr;
}

void BApplication::_Woken()
{
    if (fDisplay != nullptr)
        fDisplay->Wake();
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
        bigtime_t timeout = 100000;
        if (fPulseRate > 0)
            timeout = std::max<bigtime_t>(0, std::min(timeout, nextPulse - now));
        {
            std::lock_guard<std::mutex> l(core->queueLock);
            if (!core->queue.empty())
                timeout = 0;
        }
        if (fDisplay != nullptr) {
            fDisplay->WaitForEvents(timeout);
            fDisplay->DispatchEvents();
        } else {
            std::unique_lock<std::mutex> l(core->queueLock);
            core->queueCond.wait_for(l, std::chrono::microseconds(timeout),
                                     [&] { return !core->queue.empty() || core->quitNow; });
        }
        if (!_DrainQueue(0, INT32_MAX, false))
            break;
        if (fPulseRate > 0 && system_time() >= nextPulse) {
            if (Lock()) {
                Pulse();
                Unlock();
            }
            nextPulse = std::max(nextPulse + fPulseRate, system_time());
        }
        kit::JoinThreads(false);
    }
    fQuitting = true;
    _QuitAllWindows();
    kit::JoinThreads(true);
    if (fDisplay != nullptr)
        fDisplay->DispatchEvents(); // let the server drop the windows that went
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
        std::vector<kit::WindowRef> windows = kit::AllWindowRefs();
        if (windows.empty())
            break;
        if (LockLive(windows.front()))
            windows.front().window->Quit();
    }
}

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
    for (const kit::WindowRef& ref : kit::AllWindowRefs()) {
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
        case B_PULSE:
            Pulse();
            return;
        case B_READY_TO_RUN:
            ReadyToRun();
            return;
        case B_ABOUT_REQUESTED:
            AboutRequested();
            return;
        default:
            break;
        }
    }
    BLooper::DispatchMessage(message, target);
}

void BApplication::MessageReceived(BMessage* message) { BLooper::MessageReceived(message); }
void BApplication::ReadyToRun() {}
void BApplication::Pulse() {}
void BApplication::AboutRequested() {}

void BApplication::SetPulseRate(bigtime_t rate)
{
    fPulseRate = rate < 0 ? 0 : rate;
    _Woken();
}

int32 BApplication::CountWindows() const { return int32(kit::AllWindows().size()); }

BWindow* BApplication::WindowAt(int32 index) const
{
    std::vector<BWindow*> windows = kit::AllWindows();
    if (index < 0 || size_t(index) >= windows.size())
        return nullptr;
    return windows[size_t(index)];
}
