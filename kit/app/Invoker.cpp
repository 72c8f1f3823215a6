/*
 * Holds a message and its target, and posts a copy through the target's looper when invoked.
 */
#include "Invoker.h"

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper) : fMessage(message)
{
    SetTarget(handler, looper);
}

BInvoker::~BInvoker() = default;

status_t BInvoker::SetMessage(BMessage* message)
{
    // Resetting to the pointer already held would delete the message and keep a dangling pointer.
    if (message != fMessage.get())
        fMessage.reset(message);
    return B_OK;
}

uint32 BInvoker::Command() const { return fMessage ? fMessage->what : 0; }

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
    fHandler = const_cast<BHandler*>(handler);
    fLooper = const_cast<BLooper*>(looper);
    if (fHandler && !fLooper)
        fLooper = fHandler->Looper();
    // A looper given as its own handler is stored as a looper alone, so the post has a null target
    // and goes to its preferred handler, if set.
    if (fHandler && fLooper && fHandler == fLooper)
        fHandler = nullptr;
    return B_OK;
}

BHandler* BInvoker::Target(BLooper** looper) const
{
    if (looper)
        *looper = fLooper;
    if (fHandler)
        return fHandler;
    return fLooper;
}

status_t BInvoker::Invoke(BMessage* message)
{
    if (!message)
        message = fMessage.get();
    if (!message)
        return B_BAD_VALUE;
    // A handler set before it joined a looper is found through its looper now.
    BLooper* looper = fLooper ? fLooper : fHandler ? fHandler->Looper() : nullptr;
    if (!looper)
        return B_BAD_HANDLER;
    // The looper may have been deleted since SetTarget, so its address is looked up before use.
    if (!BLooper::IsValid(looper))
        return B_BAD_PORT_ID;
    return looper->PostMessage(message, fHandler);
}
