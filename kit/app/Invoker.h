// BInvoker: a message and a target to send it to. Controls and menu items
// are invokers. The invoker owns its message. The target is a handler (its
// looper receives the message) or a looper; posting to a looper that has quit
// fails with B_BAD_PORT_ID, and with no target at all Invoke answers
// B_BAD_HANDLER.
#pragma once

#include <SupportDefs.h>

#include <memory>

class BHandler;
class BLooper;
class BMessage;

class BInvoker {
public:
    BInvoker();
    BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
    virtual ~BInvoker();
    BInvoker(const BInvoker&) = delete;
    BInvoker& operator=(const BInvoker&) = delete;

    // Takes ownership of message (null removes it).
    virtual status_t SetMessage(BMessage* message);
    BMessage* Message() const { return fMessage.get(); }
    uint32 Command() const;

    // The handler, or the looper itself when handler is null.
    virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
    BHandler* Target(BLooper** looper = nullptr) const;

    // Posts a copy of message, or of Message() when message is null; with
    // neither, nothing is sent and the answer is B_BAD_VALUE.
    virtual status_t Invoke(BMessage* message = nullptr);

private:
    std::unique_ptr<BMessage> fMessage;
    BHandler* fHandler = nullptr;
    BLooper* fLooper = nullptr;
};
