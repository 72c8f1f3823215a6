/*
 * Passes messages along a chain of handlers and borrows the lock of the looper a handler belongs
 * to.
 */
#include <Handler.h>
#include <Looper.h>
#include <Message.h>

BHandler::BHandler(const char* name) : fName(name ? name : "") {}

BHandler::~BHandler()
{
    if (fLooper != nullptr && fLooper != this)
        fLooper->RemoveHandler(this);
}

void BHandler::MessageReceived(BMessage* message)
{
    if (fNextHandler != nullptr && fNextHandler != this)
        fNextHandler->MessageReceived(message);
}

bool BHandler::LockLooper()
{
    BLooper* looper = fLooper;
    if (looper == nullptr)
        return false;
    if (!looper->Lock())
        return false;
    // The handler may have been moved to another looper meanwhile.
    if (fLooper != looper) {
        // The lock taken is the old looper's; UnlockLooper would go to the new one, so it is given
        // back here.
        looper->Unlock();
        return false;
    }
    return true;
}

void BHandler::UnlockLooper()
{
    if (fLooper != nullptr)
        fLooper->Unlock();
}
