/*
 * Gives each looper a message queue, a recursive lock and, once run, a thread that handles
 * messages with that lock held. What threads share sits in a LooperCore owned by shared_ptr, so a
 * thread waiting on it is not left with freed memory when the looper is deleted. A process-wide
 * registry knows the live loopers, and posting and locking ask it before they touch the object. A
 * post goes through _Post into the queue, _DrainQueue takes it out and _Dispatch runs it; Quit
 * raises quitNow, which ends the loop and leads to deletion.
 */
#include <Looper.h>

#include "LooperCore.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <unordered_set>

namespace {

// One lock guards all the tables. Posting takes it before the core's queueLock, so code that holds
// a queueLock must not ask for the registry, or two threads could deadlock.
struct Registry {
    std::mutex lock;
    std::unordered_set<const BLooper*> live;
    std::unordered_map<thread_id, BLooper*> byThread;
    std::unordered_map<int64, BLooper*> byToken;
    // Tokens count up from 1 and are not reused, while a new looper may get a deleted one's
    // address. 0 is left free to mean no looper.
    int64 nextToken = 1;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry; // never destroyed: loopers may outlive static destruction
    return *registry;
}

// Each thread is kept with its core, whose done flag can still be read after the looper itself is
// deleted.
struct ThreadList {
    std::mutex lock;
    std::vector<std::pair<std::thread, std::shared_ptr<kit::LooperCore>>> threads;
};

ThreadList& TheThreads()
{
    static ThreadList* list = new ThreadList;
    return *list;
}

// Turns a system_time() value into a steady_clock point, which is right only as long as both count
// from the same start.
std::chrono::steady_clock::time_point Deadline(bigtime_t deadline)
{
    return std::chrono::steady_clock::time_point(std::chrono::microseconds(deadline));
}

} // namespace

// PostMessage and Lock may be called with a pointer to a looper that has been deleted: they look the
// pointer up in the table of live loopers before touching the object. The sanitizer's dynamic type check
// would read the freed object first, so it is off for exactly these entry points.
#define KIT_LOOKED_UP_FIRST __attribute__((no_sanitize("vptr")))

namespace kit {

// False means either that time ran out or that the request was dropped, since Release sets the
// signal with false.
bool Signal::Wait(bigtime_t timeout)
{
    std::unique_lock<std::mutex> l(lock);
    cond.wait_until(l, Deadline(system_time() + timeout), [this] { return done; });
    return done && ok;
}

// A negative timeout waits without limit. The owner may lock again at once: two Locks make count 2
// and need two Unlocks. False means timed out or looper deleted.
bool LooperCore::Lock(bigtime_t timeout)
{
    std::unique_lock<std::mutex> l(lockMutex);
    if (deleted)
        return false;
    const auto self = std::this_thread::get_id();
    if (count > 0 && owner == self) {
        count++;
        return true;
    }
    auto free = [this] { return count == 0 || deleted; };
    if (timeout < 0)
        lockCond.wait(l, free);
    else if (!lockCond.wait_until(l, Deadline(system_time() + timeout), free))
        return false;
    // Deletion also ends the wait, so waking up does not yet mean that the lock is free to take.
    if (deleted)
        return false;
    owner = self;
    count = 1;
    return true;
}

void LooperCore::Unlock()
{
    std::lock_guard<std::mutex> l(lockMutex);
    if (count == 0 || owner != std::this_thread::get_id())
        return; // not ours: ignore rather than corrupt the count
    if (--count == 0) {
        owner = std::thread::id();
        lockCond.notify_all();
    }
}

bool LooperCore::HeldByCaller()
{
    std::lock_guard<std::mutex> l(lockMutex);
    return count > 0 && owner == std::this_thread::get_id();
}

// Tells whoever waits for this entry that it will not run; without that they would wait out their
// whole timeout. On an empty or moved-from entry it does nothing.
void QueuedMessage::Release()
{
    if (call != nullptr)
        call->signal.Set(false);
    if (signal != nullptr)
        signal->Set(false);
    call.reset();
    signal.reset();
}

// The caller holds queueLock, as BLooper's destructor does.
void LooperCore::DropQueue()
{
    for (QueuedMessage& entry : queue)
        entry.Release();
    queue.clear();
}

void LooperCore::MarkDone()
{
    std::lock_guard<std::mutex> l(doneLock);
    done = true;
    doneCond.notify_all();
}

void LooperCore::WaitDone()
{
    std::unique_lock<std::mutex> l(doneLock);
    doneCond.wait(l, [this] { return done; });
}

void AdoptThread(std::thread thread, std::shared_ptr<LooperCore> core)
{
    ThreadList& list = TheThreads();
    std::lock_guard<std::mutex> l(list.lock);
    list.threads.emplace_back(std::move(thread), std::move(core));
}

// With all set, waits for every listed thread; otherwise takes only those that have marked
// themselves done, so the joins are short.
void JoinThreads(bool all)
{
    ThreadList& list = TheThreads();
    // Threads are moved out under the lock and joined after it is released, because a thread that
    // is still ending may need the list itself.
    std::vector<std::pair<std::thread, std::shared_ptr<LooperCore>>> take;
    {
        std::lock_guard<std::mutex> l(list.lock);
        for (auto it = list.threads.begin(); it != list.threads.end();) {
            bool done;
            {
                std::lock_guard<std::mutex> d(it->second->doneLock);
                done = it->second->done;
            }
            if (all || done) {
                take.push_back(std::move(*it));
                it = list.threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    // A thread cannot join itself, so the caller's own entry is detached.
    for (auto& [thread, core] : take)
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
            thread.join();
        else if (thread.joinable())
            thread.detach();
}

int32 CountLiveThreads()
{
    ThreadList& list = TheThreads();
    std::lock_guard<std::mutex> l(list.lock);
    int32 n = 0;
    for (auto& entry : list.threads) {
        std::lock_guard<std::mutex> d(entry.second->doneLock);
        if (!entry.second->done)
            n++;
    }
    return n;
}

} // namespace kit

BLooper::BLooper(const char* name, int32, int32) : BHandler(name), fCore(std::make_shared<kit::LooperCore>())
{
    _SetLooper(this);
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> l(r.lock);
    r.live.insert(this);
    fCore->token = r.nextToken++;
    r.byToken[fCore->token] = this;
}

BLooper::~BLooper()
{
    // Goes first so that no new post can arrive while the queue is being dropped. It does no harm
    // if the looper has already left the registry.
    _Unregister();
    {
        std::lock_guard<std::mutex> l(fCore->queueLock);
        fCore->accepting = false;
        fCore->quitNow = true;
        fCore->DropQueue();
    }
    // Handlers are not owned: they lose their looper but are not deleted.
    for (BHandler* h : fHandlers)
        h->_SetLooper(nullptr);
    fHandlers.clear();
    _SetLooper(nullptr);
    delete fCurrentMessage;
    fCurrentMessage = nullptr;
}

void BLooper::_Unregister()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> l(r.lock);
    r.live.erase(this);
    r.byToken.erase(fCore->token);
    // The table is keyed by thread, so entries for this looper have to be found by value.
    for (auto it = r.byThread.begin(); it != r.byThread.end();)
        it = it->second == this ? r.byThread.erase(it) : std::next(it);
}

// The answer may be out of date on return unless the caller holds the looper's lock.
bool BLooper::IsValid(const BLooper* looper)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> l(r.lock);
    return r.live.count(looper) != 0;
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> l(r.lock);
    auto it = r.byThread.find(thread);
    return it == r.byThread.end() ? nullptr : it->second;
}

KIT_LOOKED_UP_FIRST status_t BLooper::PostMessage(uint32 command)
{
    BMessage message(command);
    return PostMessage(&message, nullptr, nullptr);
}

KIT_LOOKED_UP_FIRST status_t BLooper::PostMessage(BMessage* message) { return PostMessage(message, nullptr, nullptr); }

KIT_LOOKED_UP_FIRST status_t BLooper::PostMessage(uint32 command, BHandler* target, BHandler* replyTo)
{
    BMessage message(command);
    return PostMessage(&message, target, replyTo);
}

KIT_LOOKED_UP_FIRST status_t BLooper::PostMessage(BMessage* message, BHandler* target, BHandler*)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    kit::QueuedMessage entry;
    // The queue gets a copy, so the caller keeps its message and may change or delete it at once.
    entry.message = std::make_unique<BMessage>(*message);
    entry.target = target;
    return _Post(std::move(entry));
}

KIT_LOOKED_UP_FIRST status_t BLooper::_PostRequest(std::shared_ptr<kit::Signal> signal)
{
    kit::QueuedMessage entry;
    entry.signal = std::move(signal);
    return _Post(std::move(entry));
}

KIT_LOOKED_UP_FIRST status_t BLooper::_PostRequest(std::shared_ptr<kit::Call> call)
{
    kit::QueuedMessage entry;
    entry.call = std::move(call);
    return _Post(std::move(entry));
}

KIT_LOOKED_UP_FIRST status_t BLooper::_Post(kit::QueuedMessage entry)
{
    // The registry lock is held throughout, so the looper cannot be deleted under us: its destructor
    // unregisters first.
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> l(r.lock);
    if (r.live.count(this) == 0)
        return B_BAD_PORT_ID;
    return _PostLocked(std::move(entry));
}

// The caller holds the registry lock, which keeps this looper alive up to the end of _Woken.
status_t BLooper::_PostLocked(kit::QueuedMessage entry)
{
    if (entry.target != nullptr && entry.target->Looper() != this)
        return B_MISMATCHED_VALUES;
    {
        std::lock_guard<std::mutex> q(fCore->queueLock);
        if (!fCore->accepting)
            return B_BAD_PORT_ID;
        fCore->queue.push_back(std::move(entry));
    }
    // The condition variable wakes a looper waiting in _NextEntry; _Woken is for a subclass that
    // waits elsewhere, as BApplication does.
    fCore->queueCond.notify_all();
    _Woken();
    return B_OK;
}

status_t BLooper::_PostToToken(int64 token, kit::QueuedMessage entry)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> l(r.lock);
    auto it = r.byToken.find(token);
    if (it == r.byToken.end())
        return B_BAD_PORT_ID;
    return it->second->_PostLocked(std::move(entry));
}

int64 BLooper::_TokenOf(const BLooper* looper)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> l(r.lock);
    return r.live.count(looper) != 0 ? looper->fCore->token : 0;
}

bool BLooper::_IsLiveToken(int64 token)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> l(r.lock);
    return r.byToken.count(token) != 0;
}

// Waits for one entry: a negative deadline waits without limit, and 0 takes only what is already
// there. False means quit, an explicit wake or time run out, and the caller has to check which.
bool BLooper::_NextEntry(bigtime_t deadline, kit::QueuedMessage* entry)
{
    std::unique_lock<std::mutex> l(fCore->queueLock);
    for (;;) {
        // Quit comes before the queue, so messages still waiting are left for the destructor to
        // drop.
        if (fCore->quitNow)
            return false;
        if (fCore->woken) {
            // The flag is used up here, so one wake ends one wait.
            fCore->woken = false;
            return false;
        }
        if (!fCore->queue.empty()) {
            *entry = std::move(fCore->queue.front());
            fCore->queue.pop_front();
            return true;
        }
        if (deadline >= 0 && deadline <= system_time())
            return false;
        if (deadline < 0)
            fCore->queueCond.wait(l);
        else
            fCore->queueCond.wait_until(l, Deadline(deadline));
    }
}

// Handles up to limit entries and answers false only when the looper is to stop; a wait that
// brought nothing still answers true. With holdLock, a true answer leaves the looper locked for
// the caller.
bool BLooper::_DrainQueue(bigtime_t deadline, int32 limit, bool holdLock)
{
    kit::QueuedMessage entry;
    bool have = _NextEntry(deadline, &entry);
    // The lock is taken only after the wait, so other threads can lock an idle looper. An entry
    // taken just as the looper quits is released, not run.
    if (_QuitPending() || !Lock()) {
        entry.Release();
        return false;
    }
    for (int32 handled = 0; have;) {
        _Dispatch(std::move(entry));
        if (_QuitPending() || ++handled >= limit)
            break;
        entry = kit::QueuedMessage();
        // Only the first entry may be waited for; later ones are taken while they last, since the
        // lock is held now.
        have = _NextEntry(0, &entry);
    }
    if (_QuitPending()) {
        Unlock();
        return false;
    }
    if (!holdLock)
        Unlock();
    return true;
}

bool BLooper::_QuitPending() const
{
    std::lock_guard<std::mutex> l(fCore->queueLock);
    return fCore->quitNow;
}

void BLooper::_Dispatch(kit::QueuedMessage entry)
{
    if (entry.call != nullptr) {
        entry.call->fn();
        entry.call->signal.Set(true);
        return;
    }
    if (entry.signal != nullptr) {
        _Synced(std::move(entry.signal));
        return;
    }
    // Held as a bare pointer because the handler may take the message over with
    // DetachCurrentMessage.
    BMessage* message = entry.message.release();
    // A handler may drain the queue itself; saving the outer message lets it be current again
    // after the inner one.
    BMessage* previous = fCurrentMessage;
    fCurrentMessage = message;
    BHandler* handler = entry.target;
    if (handler == nullptr)
        handler = fPreferred != nullptr ? fPreferred : this;
    // A target that left this looper since the message was posted gets nothing.
    if (handler == this || handler->Looper() == this)
        DispatchMessage(message, handler);
    // DetachCurrentMessage clears the field, so a detached message is not deleted here.
    if (fCurrentMessage == message)
        delete message;
    fCurrentMessage = previous;
}

void BLooper::_Synced(std::shared_ptr<kit::Signal> signal) { signal->Set(true); }

void BLooper::DispatchMessage(BMessage* message, BHandler* target)
{
    // Only a quit request aimed at the looper itself ends it; one aimed at another handler arrives
    // there as an ordinary message.
    if (message->what == B_QUIT_REQUESTED && target == this) {
        if (QuitRequested())
            Quit();
        return;
    }
    target->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message) { BHandler::MessageReceived(message); }

BMessage* BLooper::CurrentMessage() const { return fCurrentMessage; }

// The caller becomes the owner and must delete the message.
BMessage* BLooper::DetachCurrentMessage()
{
    BMessage* m = fCurrentMessage;
    fCurrentMessage = nullptr;
    return m;
}

void BLooper::_StartThread(const char*)
{
    // Held until threadId is stored. The new thread takes the same lock before its loop, so Quit
    // can rely on threadId when it compares threads.
    std::lock_guard<std::mutex> l(fCore->queueLock);
    if (fCore->started)
        return;
    fCore->started = true;
    std::thread thread(&BLooper::_ThreadMain, this);
    fCore->threadId = thread.get_id();
    kit::AdoptThread(std::move(thread), fCore);
}

void BLooper::_ThreadMain(BLooper* looper)
{
    // _Finish deletes the looper, so from there on only this copy of the core may be used.
    std::shared_ptr<kit::LooperCore> core = looper->fCore;
    {
        // Wait until _StartThread has recorded the thread.
        std::lock_guard<std::mutex> l(core->queueLock);
        core->threadNumber = find_thread();
    }
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> l(r.lock);
        r.byThread[find_thread()] = looper;
    }
    looper->_Loop();
    looper->_Finish();
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> l(r.lock);
        r.byThread.erase(find_thread());
    }
    // Comes last, because it lets a Quit waiting in another thread go on.
    core->MarkDone();
}

void BLooper::_Loop()
{
    // A limit of 1 gives up the lock after each message, so other threads get a turn.
    while (_DrainQueue(-1, 1, false)) {
    }
}

void BLooper::_Finish()
{
    std::shared_ptr<kit::LooperCore> core = fCore;
    {
        // Leave the registry before the subclasses' destructors run: a PostMessage from another
        // thread then fails instead of calling _Woken on an object being destroyed.
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> l(r.lock);
        r.live.erase(this);
    }
    // Waits until other threads have let go, so the looper is not deleted while one is using it
    // under the lock.
    core->Lock();
    delete this;
    std::lock_guard<std::mutex> l(core->lockMutex);
    // Stands in for Unlock: waiting threads wake, see deleted and get false instead of the lock.
    core->deleted = true;
    core->count = 0;
    core->owner = std::thread::id();
    core->lockCond.notify_all();
}

thread_id BLooper::Run()
{
    _StartThread(Name());
    return Thread();
}

// Ends the looper in one of three ways: with no thread it is deleted here, from its own thread the
// loop stops after the current message, and from another thread the call waits until it is gone.
// Except in its own thread, the caller must not touch the looper afterwards, not even to unlock
// it.
void BLooper::Quit()
{
    std::shared_ptr<kit::LooperCore> core = fCore;
    bool started;
    {
        std::lock_guard<std::mutex> l(core->queueLock);
        core->accepting = false;
        core->quitNow = true;
        started = core->started;
    }
    core->queueCond.notify_all();
    if (!started) {
        // No thread: delete here, with the lock held as the looper's own thread would.
        _Unregister();
        core->Lock();
        delete this;
        std::lock_guard<std::mutex> l(core->lockMutex);
        core->deleted = true;
        core->count = 0;
        core->owner = std::thread::id();
        core->lockCond.notify_all();
        return;
    }
    if (core->threadId == std::this_thread::get_id())
        return; // the loop ends when the current message has been handled
    _Woken();
    // Give up our hold on the lock so that the thread can finish, then wait for it.
    {
        std::lock_guard<std::mutex> l(core->lockMutex);
        // Drops the whole hold however deep, say from 3 to 0. With even one level left, _Finish
        // could not get the lock and WaitDone would not return.
        if (core->count > 0 && core->owner == std::this_thread::get_id()) {
            core->count = 0;
            core->owner = std::thread::id();
            core->lockCond.notify_all();
        }
    }
    core->WaitDone();
    kit::JoinThreads(false); // the thread has ended: join it now rather than at the end of the program
}

bool BLooper::QuitRequested() { return true; }

KIT_LOOKED_UP_FIRST bool BLooper::Lock()
{
    std::shared_ptr<kit::LooperCore> core;
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> l(r.lock);
        if (r.live.count(this) == 0)
            return false;
        // The registry lock is given up before the wait; held through it, posting to any looper
        // would stall. The copied pointer keeps the core alive meanwhile.
        core = fCore;
    }
    return core->Lock();
}

void BLooper::Unlock() { fCore->Unlock(); }

// B_BAD_VALUE means that the looper is gone, B_TIMED_OUT that another thread kept the lock.
KIT_LOOKED_UP_FIRST status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
    std::shared_ptr<kit::LooperCore> core;
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> l(r.lock);
        if (r.live.count(this) == 0)
            return B_BAD_VALUE;
        core = fCore;
    }
    return core->Lock(timeout) ? B_OK : (core->deleted ? B_BAD_VALUE : B_TIMED_OUT);
}

// True only if the calling thread holds the lock, not when some other thread does.
bool BLooper::IsLocked() const { return fCore->HeldByCaller(); }

thread_id BLooper::LockingThread() const
{
    std::lock_guard<std::mutex> l(fCore->lockMutex);
    return fCore->count > 0 ? 1 : -1;
}

int32 BLooper::CountLocks() const
{
    std::lock_guard<std::mutex> l(fCore->lockMutex);
    return fCore->count;
}

thread_id BLooper::Thread() const
{
    std::lock_guard<std::mutex> l(fCore->queueLock);
    return fCore->threadNumber;
}

bool BLooper::IsRunning() const
{
    std::lock_guard<std::mutex> l(fCore->queueLock);
    // Turns false as soon as quitting is asked for, even while the last message is still being
    // handled.
    return fCore->started && !fCore->quitNow;
}

void BLooper::AddHandler(BHandler* handler)
{
    if (handler == nullptr || handler == this)
        return;
    // A handler belongs to one looper at a time, so it leaves the old one first. Adding it twice
    // keeps a single entry.
    if (handler->Looper() != nullptr && handler->Looper() != this)
        handler->Looper()->RemoveHandler(handler);
    if (std::find(fHandlers.begin(), fHandlers.end(), handler) == fHandlers.end())
        fHandlers.push_back(handler);
    handler->_SetLooper(this);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
    auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
    if (it == fHandlers.end())
        return false;
    fHandlers.erase(it);
    handler->_SetLooper(nullptr);
    // Otherwise _Dispatch would go on choosing the departed handler for messages without a target,
    // and they would be dropped.
    if (fPreferred == handler)
        fPreferred = nullptr;
    return true;
}

int32 BLooper::CountHandlers() const { return int32(fHandlers.size()) + 1; }

BHandler* BLooper::HandlerAt(int32 index) const
{
    if (index == 0)
        return const_cast<BLooper*>(this);
    // Index 0 is the looper itself and the list starts at 1. With two handlers CountHandlers
    // answers 3, index 2 gives the second one and index 3 gives null.
    if (index < 0 || size_t(index) > fHandlers.size())
        return nullptr;
    return fHandlers[size_t(index) - 1];
}
