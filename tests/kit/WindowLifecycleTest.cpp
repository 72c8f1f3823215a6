// Windows and loopers: threads, locking, message order, posting to a quit looper, the quit flow.
#include <HeadlessDisplay.h>

#include <Application.h>
#include <Looper.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace kit::headless;

namespace {

// Records on which thread and with what lock state each hook ran.
struct HookLog {
    // Guards calls and the two flags: hooks add to them in the window's thread while the test's
    // thread clears and reads them.
    std::mutex lock;
    std::vector<std::string> calls;
    // This flag and allOnWindowThread start true and Add can only clear them, so one bad call
    // stays visible until a test sets them again.
    bool allLocked = true;
    // Holds the default id, which equals no running thread, until LoggingWindow handles 'mark'.
    // Hooks logged before that clear allOnWindowThread, whatever thread they ran in.
    std::thread::id windowThread;
    bool allOnWindowThread = true;
    // The looper passed in is the one whose lock the hook should hold: the views pass Window(),
    // the window passes itself.
    void Add(BLooper* looper, const std::string& what, bool checkThread = true)
    {
        std::lock_guard<std::mutex> l(lock);
        calls.push_back(what);
        // IsLocked answers for the calling thread (RecursiveLock below checks this from a second
        // thread), so a hook that runs while another thread holds the lock is caught as well.
        if (!looper->IsLocked())
            allLocked = false;
        if (checkThread && std::this_thread::get_id() != windowThread)
            allOnWindowThread = false;
    }
};

class LoggingView : public BView {
public:
    // The view keeps both pointers without owning them; the log and the thread id must outlive it.
    LoggingView(BRect frame, HookLog* log, std::thread::id* attachedThread)
        : BView(frame, "logging", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS),
          fLog(log),
          fAttachedThread(attachedThread)
    {}
    // Not sent through Add: this hook runs in the thread that calls AddChild, so the test compares
    // its id on its own.
    void AttachedToWindow() override { *fAttachedThread = std::this_thread::get_id(); }
    void Draw(BRect) override { fLog->Add(Window(), "Draw"); }
    void MouseDown(BPoint) override { fLog->Add(Window(), "MouseDown"); }
    void FrameResized(float, float) override { fLog->Add(Window(), "FrameResized"); }
    void KeyDown(const char*, int32) override { fLog->Add(Window(), "KeyDown"); }

private:
    HookLog* fLog;
    std::thread::id* fAttachedThread;
};

class LoggingWindow : public BWindow {
public:
    // The log is needed by every hook here, but destroyedOnOwnThread may be null, and then the
    // destructor reports nothing. The last argument is the answer QuitRequested gives.
    LoggingWindow(HookLog* log, std::atomic<bool>* destroyedOnOwnThread, bool agree = true)
        : BWindow(BRect(50, 50, 249, 149), "Logging", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0),
          fLog(log),
          fDestroyedOnOwnThread(destroyedOnOwnThread),
          fAgree(agree)
    {}
    // Compares the deleting thread with the id stored on 'mark'. A window that never handled
    // 'mark' reports false even when it dies in its own thread, because the default id matches no
    // thread.
    ~LoggingWindow() override
    {
        if (fDestroyedOnOwnThread)
            *fDestroyedOnOwnThread = std::this_thread::get_id() == fLog->windowThread;
    }
    bool QuitRequested() override
    {
        // Logged before the answer is given, so a refused request leaves a trace too.
        fLog->Add(this, "QuitRequested");
        return fAgree;
    }
    // The prefix keeps this entry apart from the view's own "FrameResized" in the same list.
    void FrameResized(float, float) override { fLog->Add(this, "Window::FrameResized"); }
    void WindowActivated(bool active) override { fLog->Add(this, active ? "Activated" : "Deactivated"); }
    void MessageReceived(BMessage* message) override
    {
        // Messages are handled in the window's thread, so the id taken here is the one Add and the
        // destructor compare with. Everything else has to go on to BWindow.
        if (message->what == 'mark') {
            std::lock_guard<std::mutex> l(fLog->lock);
            fLog->windowThread = std::this_thread::get_id();
            return;
        }
        BWindow::MessageReceived(message);
    }

private:
    HookLog* fLog;
    std::atomic<bool>* fDestroyedOnOwnThread;
    bool fAgree;
};

} // namespace

TEST(WindowLifecycle, HooksRunOnTheWindowThreadLocked)
{
    TestApp app;
    HookLog log;
    // Starts false, so the last check passes only if the destructor ran and stored true.
    std::atomic<bool> destroyedOnOwnThread{false};
    std::thread::id attachedThread;
    auto* window = new LoggingWindow(&log, &destroyedOnOwnThread);
    auto* view = new LoggingView(BRect(0, 0, 199, 99), &log, &attachedThread);
    window->AddChild(view);
    EXPECT_EQ(attachedThread, std::this_thread::get_id()) << "AttachedToWindow runs in the adding thread";
    // Keys go to the focus view, so the "KeyDown" entry expected below depends on this.
    view->MakeFocus();
    window->Show();
    // The first hook message tells the log which thread is the window's.
    log.windowThread = std::thread::id();
    window->PostMessage('mark');
    // Waits until 'mark' has been handled; the reset below must not come before the window's
    // thread is known.
    ASSERT_TRUE(WaitIdle(window));
    {
        // Showing the window can already have logged hooks such as Draw or Activated while
        // windowThread was still the default id. They are dropped, so that only hooks after 'mark'
        // are judged.
        std::lock_guard<std::mutex> l(log.lock);
        log.calls.clear();
        log.allOnWindowThread = true;
        log.allLocked = true;
    }
    Click(window, BPoint(10, 10));
    Key(window, "a");
    // The frame starts at 199 by 99 (249 - 50, 149 - 50) and grows by 100 each way. The view
    // follows all sides and is resized with it, so both FrameResized hooks are expected.
    Resize(window, 299, 199);
    ASSERT_TRUE(WaitIdle(window));
    {
        std::lock_guard<std::mutex> l(log.lock);
        // Shows that 'mark' arrived; the next check shows that it was handled outside the test's
        // thread.
        EXPECT_NE(log.windowThread, std::thread::id());
        EXPECT_NE(log.windowThread, std::this_thread::get_id());
        EXPECT_TRUE(log.allLocked);
        EXPECT_TRUE(log.allOnWindowThread);
        // Asks for at least one such entry. Number and order are left open, since a view may be
        // drawn more than once.
        auto has = [&](const char* what) {
            return std::find(log.calls.begin(), log.calls.end(), what) != log.calls.end();
        };
        EXPECT_TRUE(has("MouseDown"));
        EXPECT_TRUE(has("KeyDown"));
        EXPECT_TRUE(has("FrameResized"));
        EXPECT_TRUE(has("Window::FrameResized"));
        EXPECT_TRUE(has("Draw"));
    }
    CloseBox(window);
    // The flag is written by the destructor in the window's thread, so it can be read only after
    // the window is gone.
    ASSERT_TRUE(WaitGone(window));
    EXPECT_TRUE(destroyedOnOwnThread) << "the kit deletes a quit window on its own thread";
}

TEST(WindowLifecycle, RefusedQuitKeepsTheWindow)
{
    TestApp app;
    HookLog log;
    auto* window = new LoggingWindow(&log, nullptr, false);
    window->Show();
    CloseBox(window);
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_TRUE(IsAlive(window));
    std::lock_guard<std::mutex> l(log.lock);
    // Being alive would also be true if the close box had never been noticed; the log entry shows
    // that the window was asked and refused.
    EXPECT_NE(std::find(log.calls.begin(), log.calls.end(), "QuitRequested"), log.calls.end());
}

namespace {
class OrderLooper : public BLooper {
public:
    // Guards seen, which the looper's thread fills and the test reads. It is separate from the
    // looper's own Lock().
    std::mutex lock;
    std::vector<std::pair<int32, int32>> seen; // sender, sequence
    void MessageReceived(BMessage* message) override
    {
        if (message->what != 'seq')
            return BLooper::MessageReceived(message);
        std::lock_guard<std::mutex> l(lock);
        // The default -1 makes a missing field fail the test: a sender of -1 fails the ASSERT_GE
        // below, and n is compared with numbers that start at 0.
        seen.emplace_back(message->GetInt32("sender", -1), message->GetInt32("n", -1));
    }
};
} // namespace

// Order is checked within one sender only; messages of different senders may mix in any way.
TEST(Looper, PostsFromManyThreadsArriveInOrderPerSender)
{
    auto* looper = new OrderLooper;
    looper->Run();
    constexpr int kSenders = 8, kEach = 500;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; s++)
        senders.emplace_back([looper, s] {
            for (int i = 0; i < kEach; i++) {
                BMessage m('seq');
                m.AddInt32("sender", s);
                m.AddInt32("n", i);
                // In a lambda ASSERT_EQ leaves only the lambda, so a failed post ends this
                // sender's loop and the others go on. The count check below then fails as well.
                ASSERT_EQ(looper->PostMessage(&m), B_OK);
            }
        });
    // All senders must have finished before the wait below, or a post could still arrive after it.
    for (auto& t : senders)
        t.join();
    // A call run in the looper thread after all posts sees every message.
    ASSERT_TRUE(WaitLooperIdle(looper));
    {
        std::lock_guard<std::mutex> l(looper->lock);
        ASSERT_EQ(looper->seen.size(), size_t(kSenders * kEach));
        // next[s] is the number expected next from sender s. The entries (0,0), (3,0), (0,1) all
        // pass and leave next[0] at 2 and next[3] at 1.
        std::vector<int> next(kSenders, 0);
        for (auto [sender, n] : looper->seen) {
            ASSERT_GE(sender, 0);
            EXPECT_EQ(n, next[size_t(sender)]) << "sender " << sender;
            // Goes on from the number that came, not from the one expected, so one gap gives one
            // failure: after 0, 1, 3 the 3 is reported and 4 is expected next.
            next[size_t(sender)] = n + 1;
        }
    }
    // Quit is called with the looper locked. The looper is deleted by it, so neither Unlock nor
    // delete follows.
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
}

namespace {
// Calls on a looper that may have been deleted: the kit looks the pointer up in its table of live loopers
// before touching the object. The sanitizer's dynamic type check would read the freed object first.
__attribute__((no_sanitize("vptr"))) status_t PostTo(BLooper* looper, uint32 what) { return looper->PostMessage(what); }
__attribute__((no_sanitize("vptr"))) status_t PostTo(BLooper* looper, BMessage* message)
{
    return looper->PostMessage(message);
}
__attribute__((no_sanitize("vptr"))) bool LockOf(BLooper* looper) { return looper->Lock(); }
} // namespace

TEST(Looper, PostingToAQuitLooperFailsCleanly)
{
    TestApp app;
    auto* window = new BWindow(BRect(0, 0, 99, 99), "Gone", B_TITLED_WINDOW, 0);
    window->Show();
    ASSERT_TRUE(WaitIdle(window));
    // A plain BWindow agrees to this request, so the post alone is enough to make it close and be
    // deleted.
    ASSERT_EQ(window->PostMessage(B_QUIT_REQUESTED), B_OK);
    ASSERT_TRUE(WaitGone(window));
    // The object is gone: the kit answers from its table of live loopers.
    BLooper* gone = window;
    EXPECT_EQ(PostTo(gone, 'late'), B_BAD_PORT_ID);
    BMessage m('late');
    EXPECT_EQ(PostTo(gone, &m), B_BAD_PORT_ID);
    // Lock must answer false here, since callers use its result to decide whether they may touch
    // the object.
    EXPECT_FALSE(LockOf(gone));

    // A looper that has been told to quit but not yet deleted refuses posts too.
    ASSERT_TRUE(app.QuitAndWait());
    EXPECT_EQ(app.App()->PostMessage('late'), B_BAD_PORT_ID);
}

TEST(Looper, QuitFromAnotherThreadWaitsForTheWindowThread)
{
    TestApp app;
    HookLog log;
    std::atomic<bool> destroyedOnOwnThread{false};
    auto* window = new LoggingWindow(&log, &destroyedOnOwnThread);
    window->Show();
    // Must be handled before Quit, because the destructor compares its thread with the id stored
    // by this message.
    window->PostMessage('mark');
    ASSERT_TRUE(WaitIdle(window));
    // The lock is taken for Quit and not given back here: after Quit there is no window left to
    // unlock.
    ASSERT_TRUE(window->Lock());
    window->Quit(); // returns once the window is deleted
    EXPECT_FALSE(BLooper::IsValid(window));
    EXPECT_TRUE(destroyedOnOwnThread);
}

TEST(Looper, RecursiveLock)
{
    // Run is not called, so only the threads of this test compete for the lock.
    auto* looper = new BLooper("lock");
    EXPECT_FALSE(looper->IsLocked());
    ASSERT_TRUE(looper->Lock());
    ASSERT_TRUE(looper->Lock());
    EXPECT_EQ(looper->CountLocks(), 2);
    std::thread([&] {
        // The timeout is in microseconds, so this gives up after 20 ms. The test's thread holds
        // the lock twice, and IsLocked still has to be false in this thread.
        EXPECT_EQ(looper->LockWithTimeout(20000), B_TIMED_OUT);
        EXPECT_FALSE(looper->IsLocked());
    }).join();
    // The count goes from 2 to 1 here and to 0 with the next Unlock; only then is the lock free.
    looper->Unlock();
    EXPECT_TRUE(looper->IsLocked()) << "one Unlock undoes one Lock";
    looper->Unlock();
    EXPECT_FALSE(looper->IsLocked());
    bool otherGotIt = false;
    // Has to be another thread: the lock is recursive, so getting it again in this one would not
    // prove that it was free. The join makes otherGotIt readable afterwards.
    std::thread([&] {
        otherGotIt = looper->Lock();
        looper->Unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
    ASSERT_TRUE(looper->Lock());
    looper->Quit(); // never ran: deleted here
    EXPECT_FALSE(BLooper::IsValid(looper));
}

namespace {
class CountingApp : public BApplication {
public:
    CountingApp() : BApplication("application/x-vnd.brisvane-test") {}
    // Atomic because the application's thread counts and the test's thread reads.
    std::atomic<int> quitRequests{0};
    bool QuitRequested() override
    {
        quitRequests++;
        return true;
    }
};

class QuitAppWindow : public BWindow {
public:
    explicit QuitAppWindow(const char* title)
        : BWindow(BRect(10, 10, 109, 109), title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
    {}
    bool QuitRequested() override
    {
        // Posted, not called, so the application handles it in its own thread and this window can
        // go on closing without waiting for it.
        be_app->PostMessage(B_QUIT_REQUESTED);
        return true;
    }
};
} // namespace

TEST(Application, ClosingTheMainWindowEndsRunAndQuitsTheOthers)
{
    CountingApp* counting = nullptr;
    // The assignment keeps the typed pointer for the checks below and also hands the new
    // application to TestApp.
    TestApp app([&] { return counting = new CountingApp; });
    auto* main = new QuitAppWindow("Main");
    auto* other = new BWindow(BRect(200, 10, 299, 109), "Other", B_TITLED_WINDOW, 0);
    // Counts among the three windows although it is never shown, so the check for 0 at the end
    // covers hidden windows too.
    auto* never = new BWindow(BRect(300, 10, 399, 109), "Never shown", B_TITLED_WINDOW, 0);
    (void)never;
    main->Show();
    other->Show();
    ASSERT_TRUE(WaitIdle(main));
    ASSERT_TRUE(WaitIdle(other));
    EXPECT_EQ(app.App()->CountWindows(), 3);
    CloseBox(main);
    // The main window's request may already have ended the application, so either answer will do.
    ASSERT_TRUE(app.QuitAndWait() || app.HasQuit());
    // At least one, not exactly one: a further request on top of the main window's does no harm.
    EXPECT_GE(counting->quitRequests.load(), 1);
    EXPECT_EQ(app.App()->CountWindows(), 0) << "windows still open are quit when Run returns";
    EXPECT_EQ(CountLooperThreads(), 0) << "no window thread is left";
}

TEST(Application, ShowAndHideFromAnotherThread)
{
    TestApp app;
    auto* window = new BWindow(BRect(0, 0, 99, 99), "Shown", B_TITLED_WINDOW, 0);
    EXPECT_TRUE(window->IsHidden());
    std::thread([window] { window->Show(); }).join();
    ASSERT_TRUE(WaitIdle(window));
    EXPECT_FALSE(RunLocked(window, [&] { return window->IsHidden(); }));
    std::thread([window] { window->Hide(); }).join();
    EXPECT_TRUE(RunLocked(window, [&] { return window->IsHidden(); }));
    // Nesting: two hides need two shows.
    window->Hide();
    // One hide is still in force from the thread above, and the Hide before this line makes two.
    // This Show leaves one, so the window stays hidden until the second.
    window->Show();
    EXPECT_TRUE(window->IsHidden());
    window->Show();
    EXPECT_FALSE(window->IsHidden());
}

namespace {
struct Teardown {
    std::mutex lock;
    std::vector<std::string> calls;
    void Add(const std::string& s)
    {
        std::lock_guard<std::mutex> l(lock);
        calls.push_back(s);
    }
};

class TeardownView : public BView {
public:
    TeardownView(const char* name, Teardown* log)
        : BView(BRect(0, 0, 9, 9), name, B_FOLLOW_NONE, B_PULSE_NEEDED), fLog(log)
    {}
    // Name() still works here, because the BView part is destroyed only after this body has run.
    // The log has to outlive the views.
    ~TeardownView() override { fLog->Add(std::string("~") + Name()); }
    void DetachedFromWindow() override { fLog->Add(std::string("detached ") + Name()); }
    void AllDetached() override { fLog->Add(std::string("all detached ") + Name()); }
    void Pulse() override
    {
        // The count changes under the mutex the test waits with, so no pulse is missed between its
        // check and its sleep.
        std::lock_guard<std::mutex> l(pulseLock);
        pulses++;
        pulseCond.notify_all();
    }
    std::mutex pulseLock;
    std::condition_variable pulseCond;
    int pulses = 0;

private:
    Teardown* fLog;
};
} // namespace

TEST(WindowLifecycle, PulseAndTheDestructorDeletesTheViews)
{
    TestApp app;
    Teardown log;
    auto* window = new BWindow(BRect(0, 0, 99, 99), "Teardown", B_TITLED_WINDOW, 0);
    auto* parent = new TeardownView("parent", &log);
    auto* child = new TeardownView("child", &log);
    window->AddChild(parent);
    parent->AddChild(child);
    // In microseconds: one pulse every 10 ms, far below the 10 s allowed for two of them.
    window->SetPulseRate(10000);
    window->Show();
    {
        // The block gives pulseLock back before Quit. If it were kept, the window's thread would
        // hang in the child's Pulse and Quit would wait for that thread.
        std::unique_lock<std::mutex> l(child->pulseLock);
        ASSERT_TRUE(child->pulseCond.wait_for(l, std::chrono::seconds(10), [&] { return child->pulses >= 2; }))
            << "views with B_PULSE_NEEDED pulse at the window's rate";
    }
    ASSERT_TRUE(window->Lock());
    window->Quit();
    std::lock_guard<std::mutex> l(log.lock);
    // Detaching reports the parent first, "all detached" the children first. "~parent" comes
    // before "~child" because the body of ~TeardownView runs before the BView destructor, which
    // deletes the children.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"detached parent", "detached child", "all detached child",
                                                   "all detached parent", "~parent", "~child"}));
}

TEST(Application, PulseAtTheRateSet)
{
    struct PulseApp : BApplication {
        PulseApp() : BApplication("application/x-vnd.brisvane-test") {}
        std::mutex lock;
        std::condition_variable cond;
        int pulses = 0;
        bool onAppThread = true;
        void Pulse() override
        {
            std::lock_guard<std::mutex> l(lock);
            pulses++;
            // What is tested is the application's lock: the flag stays true only if each Pulse
            // runs in a thread that holds it.
            if (!IsLocked())
                onAppThread = false;
            cond.notify_all();
        }
    };
    PulseApp* pulse = nullptr;
    TestApp app([&] {
        pulse = new PulseApp;
        pulse->SetPulseRate(5000);
        return pulse;
    });
    // Declared after app and so released before app is destroyed; a Pulse waiting for this mutex
    // can then finish while the application shuts down.
    std::unique_lock<std::mutex> l(pulse->lock);
    ASSERT_TRUE(pulse->cond.wait_for(l, std::chrono::seconds(10), [&] { return pulse->pulses >= 3; }));
    EXPECT_TRUE(pulse->onAppThread);
}

TEST(WindowLifecycle, ABusyWindowDoesNotHoldUpTheOthers)
{
    TestApp app;
    std::mutex lock;
    std::condition_variable cond;
    bool busy = false, release = false;
    struct BusyWindow : BWindow {
        std::function<void()> work;
        BusyWindow() : BWindow(BRect(0, 0, 99, 99), "Busy", B_TITLED_WINDOW, 0) {}
        void MessageReceived(BMessage* m) override
        {
            if (m->what == 'busy')
                work();
            else
                BWindow::MessageReceived(m);
        }
    };
    auto* slow = new BusyWindow;
    slow->work = [&] {
        std::unique_lock<std::mutex> l(lock);
        busy = true;
        cond.notify_all();
        // The wait gives up the mutex, so the test can set release, but MessageReceived does not
        // return and the window's thread stays taken.
        cond.wait(l, [&] { return release; }); // a long database call, say
    };
    auto* other = new BWindow(BRect(200, 0, 299, 99), "Other", B_TITLED_WINDOW, 0);
    struct Clicked : BView {
        std::atomic<int> clicks{0};
        Clicked() : BView(BRect(0, 0, 99, 99), "clicked", B_FOLLOW_NONE, B_WILL_DRAW) {}
        void MouseDown(BPoint) override { clicks++; }
    };
    auto* view = new Clicked;
    other->AddChild(view);
    slow->Show();
    other->Show();
    ASSERT_TRUE(WaitIdle(slow));
    slow->PostMessage('busy');
    {
        // Only once busy is set is the window known to be stuck; a click sent earlier would prove
        // nothing.
        std::unique_lock<std::mutex> l(lock);
        ASSERT_TRUE(cond.wait_for(l, std::chrono::seconds(10), [&] { return busy; }));
    }
    Click(other, BPoint(5, 5));
    EXPECT_TRUE(WaitIdle(other));
    EXPECT_EQ(view->clicks.load(), 1);
    EXPECT_TRUE(WaitAppIdle());
    // The frame was drawn before 'busy' was posted, since the test first waited for the window to
    // be idle.
    EXPECT_GE(FrameCount(slow), 1) << "the busy window keeps its last frame";
    {
        std::lock_guard<std::mutex> l(lock);
        // Without this the work never returns, and the last wait for the slow window could not
        // succeed.
        release = true;
    }
    cond.notify_all();
    EXPECT_TRUE(WaitIdle(slow));
}

// The close box of a window whose thread is busy reaches the application in its own thread at once,
// so that it can end what holds the window; the window's own request follows when the thread is free.
TEST(Application, TheCloseBoxOfABusyWindowReachesTheApplicationAtOnce)
{
    // These are declared before app and so outlive it: hear and work refer to them from other
    // threads.
    std::mutex lock;
    std::condition_variable cond;
    bool busy = false, release = false;
    std::vector<BLooper*> heard;
    bool onAppThread = true;
    struct HearingApp : BApplication {
        std::function<void(BLooper*)> hear;
        HearingApp() : BApplication("application/x-vnd.brisvane-test") {}
        void WindowCloseRequested(BLooper* window) override { hear(window); }
    };
    HearingApp* hearing = nullptr;
    TestApp app([&] { return hearing = new HearingApp; });
    hearing->hear = [&](BLooper* window) {
        std::lock_guard<std::mutex> l(lock);
        // Compares kit thread ids, since hear runs in whatever thread calls WindowCloseRequested.
        if (find_thread() != be_app->Thread())
            onAppThread = false;
        heard.push_back(window);
        release = true; // the application ends what holds the window
        cond.notify_all();
    };
    struct BusyWindow : BWindow {
        std::function<void()> work;
        std::atomic<int> quitRequests{0};
        BusyWindow() : BWindow(BRect(0, 0, 99, 99), "Busy", B_TITLED_WINDOW, 0) {}
        void MessageReceived(BMessage* m) override
        {
            if (m->what == 'busy')
                work();
            else
                BWindow::MessageReceived(m);
        }
        bool QuitRequested() override
        {
            quitRequests++;
            return true;
        }
    };
    auto* slow = new BusyWindow;
    slow->work = [&] {
        std::unique_lock<std::mutex> l(lock);
        busy = true;
        cond.notify_all();
        // Held until the application hears of the close box: without that, for ever (here 20 s).
        cond.wait_for(l, std::chrono::seconds(20), [&] { return release; });
    };
    slow->Show();
    ASSERT_TRUE(WaitIdle(slow));
    slow->PostMessage('busy');
    {
        std::unique_lock<std::mutex> l(lock);
        ASSERT_TRUE(cond.wait_for(l, std::chrono::seconds(10), [&] { return busy; }));
    }
    CloseBox(slow);
    {
        // By now release is set and the window may be closing, so slow is used only as an address
        // to compare.
        std::unique_lock<std::mutex> l(lock);
        ASSERT_TRUE(cond.wait_for(l, std::chrono::seconds(10), [&] { return !heard.empty(); }))
            << "the application did not hear of the close box while the window was busy";
        EXPECT_EQ(heard, std::vector<BLooper*>{slow});
        EXPECT_TRUE(onAppThread);
    }
    EXPECT_TRUE(WaitGone(slow)) << "the window's own request closes it once its thread is free";
}
