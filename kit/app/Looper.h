// BLooper: a thread with a message queue. PostMessage is safe from any thread and keeps the order of
// messages from each sender. Posting to a looper that has quit (or is quitting, or was deleted) fails with
// B_BAD_PORT_ID and never blocks or crashes. The lock is recursive; hooks run with it held.
//
// Lifetime: Run starts the thread (BApplication runs its loop in the calling thread instead). Quit called
// in the looper's own thread ends the loop once the current message has been handled, and the looper is
// then deleted in its own thread. Quit called from another thread (with the looper locked, as on the
// original platform, or not) makes the looper quit and waits until its thread has ended and the looper is
// deleted. A looper whose thread never ran is deleted by Quit at once.
#pragma once

#include <Handler.h>
#include <Message.h>
#include <SupportDefs.h>

#include <memory>
#include <vector>

namespace kit {
struct LooperCore;
struct QueuedMessage;
struct Signal;
struct Call;
} // namespace kit

enum { B_LOOPER_PORT_DEFAULT_CAPACITY = 200 };
enum { B_LOW_PRIORITY = 5, B_NORMAL_PRIORITY = 10, B_DISPLAY_PRIORITY = 15 };

class BLooper : public BHandler {
public:
    explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY,
                     int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
    ~BLooper() override;

    // Posting copies the message. target null means the looper's preferred handler (the looper itself).
    status_t PostMessage(uint32 command);
    status_t PostMessage(BMessage* message);
    status_t PostMessage(uint32 command, BHandler* target, BHandler* replyTo = nullptr);
    status_t PostMessage(BMessage* message, BHandler* target, BHandler* replyTo = nullptr);

    // Handles one message in the looper's thread: B_QUIT_REQUESTED asks QuitRequested and quits when it
    // answers true; everything else goes to the target's MessageReceived.
    virtual void DispatchMessage(BMessage* message, BHandler* target);
    void MessageReceived(BMessage* message) override;
    // The message being dispatched, or null outside a dispatch. Owned by the looper.
    BMessage* CurrentMessage() const;
    BMessage* DetachCurrentMessage();

    virtual thread_id Run();
    virtual void Quit();
    virtual bool QuitRequested();

    bool Lock();
    void Unlock();
    status_t LockWithTimeout(bigtime_t timeout);
    bool IsLocked() const; // true when the calling thread holds the lock
    thread_id LockingThread() const;
    int32 CountLocks() const;

    thread_id Thread() const;
    bool IsRunning() const;

    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);
    int32 CountHandlers() const;
    BHandler* HandlerAt(int32 index) const;
    BHandler* PreferredHandler() const { return fPreferred; }
    void SetPreferredHandler(BHandler* handler) { fPreferred = handler; }

    // The looper whose thread is the calling thread, or null.
    static BLooper* LooperForThread(thread_id thread);
    // Whether the looper object is alive (not yet deleted).
    static bool IsValid(const BLooper* looper);

    // Kit-internal.
    const std::shared_ptr<kit::LooperCore>& _Core() const { return fCore; }
    // Queues a kit request (a signal or a call), as PostMessage queues a message, and fails as it
    // does; a request that fails to be queued is left to the caller.
    status_t _PostRequest(std::shared_ptr<kit::Signal> signal);
    status_t _PostRequest(std::shared_ptr<kit::Call> call);

protected:
    // The loop of the looper's thread; BWindow adds drawing to each turn.
    virtual void _Loop();
    // The one queue-drain step of every loop: waits until deadline (system_time scale, <0: forever)
    // for the first entry, then handles what is queued, at most limit entries, with the looper
    // locked. With holdLock the looper stays locked when it returns true. Returns false when the
    // loop is to end: the looper is quitting or its lock is gone (then it is not locked).
    bool _DrainQueue(bigtime_t deadline, int32 limit, bool holdLock);
    // A signal request was reached in the queue: everything before it has been handled. The
    // default sets it; a window sets it once it has also drawn.
    virtual void _Synced(std::shared_ptr<kit::Signal> signal);
    // Called after a message was queued, in the poster's thread.
    virtual void _Woken() {}
    bool _QuitPending() const;
    void _StartThread(const char* name);
    // Runs in the looper's thread after the loop ended: deletes the looper.
    virtual void _Finish();
    // Removes the looper from the table of live loopers: posts fail from then on. Each destructor of a
    // class that overrides _Woken calls it first.
    void _Unregister();

private:
    friend class BApplication;
    friend class BMessenger;
    friend struct kit::LooperCore;
    static void _ThreadMain(BLooper* looper);
    status_t _Post(kit::QueuedMessage entry);
    // _Post with the table of live loopers already locked by the caller.
    status_t _PostLocked(kit::QueuedMessage entry);
    // Posts to the live looper whose core has this token; B_BAD_PORT_ID when there is none.
    static status_t _PostToToken(int64 token, kit::QueuedMessage entry);
    static bool _IsLiveToken(int64 token);
    // The token of a live looper, 0 for one that is gone (or never was).
    static int64 _TokenOf(const BLooper* looper);
    bool _NextEntry(bigtime_t deadline, kit::QueuedMessage* entry);
    void _Dispatch(kit::QueuedMessage entry);

    std::shared_ptr<kit::LooperCore> fCore;
    BHandler* fPreferred = nullptr;
    std::vector<BHandler*> fHandlers;
    BMessage* fCurrentMessage = nullptr;
};
