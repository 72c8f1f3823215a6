#include "ProcessGuard.h"

#include <AppDefs.h>
#include <Application.h>

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>

#include <cstdlib>
#include <cstring>

void RefuseCoreDumpsUnlessAllowed()
{
    const char* allow = std::getenv("BRISVANE_ALLOW_CORE_DUMPS");
    if (allow != nullptr && std::strcmp(allow, "1") == 0)
        return;
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

namespace {

sigset_t QuitSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

QuitSignals::QuitSignals()
{
    sigset_t set = QuitSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void QuitSignals::Start()
{
    fThread = std::thread([this] {
        sigset_t set = QuitSet();
        for (;;) {
            int sig = 0;
            if (sigwait(&set, &sig) != 0)
                continue;
            if (fStopping.load())
                return;
            // PostMessage is safe from any thread; a second signal while quitting posts again, harmlessly.
            if (be_app != nullptr)
                be_app->PostMessage(B_QUIT_REQUESTED);
        }
    });
}

QuitSignals::~QuitSignals() { Stop(); }

void QuitSignals::Stop()
{
    if (!fThread.joinable())
        return;
    fStopping = true;
    // Only this thread waits for the signal, so it is the one woken.
    pthread_kill(fThread.native_handle(), SIGTERM);
    fThread.join();
}
