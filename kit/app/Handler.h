// BHandler: an object that receives messages in a looper's thread.
#pragma once

#include <SupportDefs.h>

#include <string>

class BLooper;
class BMessage;

class BHandler {
public:
    explicit BHandler(const char* name = nullptr);
    virtual ~BHandler();

    // Called in the looper's thread with the looper locked. The default passes the message on to the
    // next handler, if any; the looper's own default does nothing.
    virtual void MessageReceived(BMessage* message);

    BLooper* Looper() const { return fLooper; }
    const char* Name() const { return fName.c_str(); }
    void SetName(const char* name) { fName = name ? name : ""; }
    BHandler* NextHandler() const { return fNextHandler; }
    void SetNextHandler(BHandler* handler) { fNextHandler = handler; }

    // Locks the looper this handler belongs to; false when it has none or the lock could not be taken
    // (for instance because the looper has quit).
    bool LockLooper();
    void UnlockLooper();

private:
    friend class BLooper;
    friend class BWindow;
    friend class BView;
    void _SetLooper(BLooper* looper) { fLooper = looper; }

    std::string fName;
    BLooper* fLooper = nullptr;
    BHandler* fNextHandler = nullptr;
};
