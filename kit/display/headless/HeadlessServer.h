// The headless display server: windows exist only as their last frames, in memory. Input is queued by
// the test harness (kit/harness) and translated in the application's thread, in order, like real input.
// Kit-internal: the interface kit opens it when BRISVANE_DISPLAY is "headless"; the harness drives it.
#pragma once

#include "DisplayServer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace kit {

class HeadlessServer : public DisplayServer {
public:
    const char* Name() const override { return "headless"; }

    // Before the first window.
    void SetScale(double scale) { fScale = scale; }

    void Inject(std::function<void()> event)
    {
        {
            std::lock_guard<std::mutex> l(fQueueLock);
            fQueue.push_back(std::move(event));
        }
        fQueueCond.notify_all();
    }

    void WaitForEvents(bigtime_t timeout) override
    {
        std::unique_lock<std::mutex> l(fQueueLock);
        fQueueCond.wait_for(l, std::chrono::microseconds(std::max<bigtime_t>(0, timeout)),
                            [this] { return fWoken || !fQueue.empty(); });
        fWoken = false;
    }

    void DispatchEvents() override
    {
        _ApplySpecs();
        std::deque<std::function<void()>> events;
        {
            std::lock_guard<std::mutex> l(fQueueLock);
            events.swap(fQueue);
        }
        for (auto& event : events)
            event();
        _ApplySpecs();
    }

    void Wake() override
    {
        {
            std::lock_guard<std::mutex> l(fQueueLock);
            fWoken = true;
        }
        fQueueCond.notify_all();
    }

    // The headless window manager: a window that becomes visible, or asks for it, becomes active.
    void _ApplySpecs()
    {
        std::vector<std::pair<int32, bool>> activations;
        {
            std::lock_guard<std::mutex> l(fLock);
            for (auto& [id, e] : fWindows) {
                if (!e.specChanged)
                    continue;
                e.specChanged = false;
                bool visible = e.spec.visible && !e.spec.minimized;
                bool becameVisible = visible && !e.created;
                e.created = visible;
                if ((becameVisible || (e.spec.wantActive && visible)) && fActive != id) {
                    if (fActive != 0)
                        activations.emplace_back(fActive, false);
                    fActive = id;
                    activations.emplace_back(id, true);
                }
                e.spec.wantActive = false;
                if (!visible && fActive == id) {
                    fActive = 0;
                    activations.emplace_back(id, false);
                }
            }
        }
        for (auto& [id, active] : activations)
            WindowActivatedByUser(id, active);
    }

protected:
    void WindowRemovedLocked(Entry&) override {}

private:
    std::mutex fQueueLock;
    std::condition_variable fQueueCond;
    std::deque<std::function<void()>> fQueue;
    bool fWoken = false;
    int32 fActive = 0;
};

DisplayServer* CreateHeadlessServer(std::string* error);

} // namespace kit
