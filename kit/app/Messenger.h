// BMessenger: a handle that names a looper by an identity the kit never gives to another looper, so
// that a message sent through it reaches that looper or nobody: sending to a looper that has quit or
// been deleted fails with B_BAD_PORT_ID, even when a new looper has since been made at the same
// address. Copyable and safe to use from any thread; it never keeps its looper alive.
//
// Messages go to the looper's preferred handler (the looper itself unless it names another).
#pragma once

#include <Message.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;

class BMessenger {
public:
    BMessenger() = default;
    // The looper of `handler` (a looper is its own), or `looper` when handler is null; B_BAD_VALUE in
    // *result when neither names a looper.
    BMessenger(const BHandler* handler, const BLooper* looper = nullptr, status_t* result = nullptr);

    // Whether the looper is still there to take messages.
    bool IsValid() const;
    // Posts a copy of the message to the looper's queue; B_BAD_PORT_ID once it is gone, B_BAD_VALUE for
    // a messenger that names nothing.
    status_t SendMessage(BMessage* message) const;
    status_t SendMessage(uint32 command) const;

    bool operator==(const BMessenger& other) const { return fToken == other.fToken; }
    bool operator!=(const BMessenger& other) const { return fToken != other.fToken; }

private:
    int64 fToken = 0; // 0: no looper
};
