/*
 * Reduces a handler or looper to a token and posts through that token, so no pointer to the looper
 * is kept.
 */
#include <Messenger.h>

#include <Handler.h>
#include <Looper.h>

#include "LooperCore.h"

#include <memory>

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
    if (handler != nullptr) {
        // A non-null handler overrides the looper argument, even when it belongs to no looper.
        auto* itself = dynamic_cast<const BLooper*>(handler);
        looper = itself != nullptr ? itself : handler->Looper();
    }
    fToken = BLooper::_TokenOf(looper);
    if (result != nullptr)
        *result = fToken != 0 ? B_OK : B_BAD_VALUE;
}

bool BMessenger::IsValid() const { return fToken != 0 && BLooper::_IsLiveToken(fToken); }

status_t BMessenger::SendMessage(BMessage* message) const
{
    if (message == nullptr || fToken == 0)
        return B_BAD_VALUE;
    kit::QueuedMessage entry;
    // The entry owns its own copy, so the caller keeps the message it passed.
    entry.message = std::make_unique<BMessage>(*message);
    return BLooper::_PostToToken(fToken, std::move(entry));
}

status_t BMessenger::SendMessage(uint32 command) const
{
    BMessage message(command);
    return SendMessage(&message);
}
