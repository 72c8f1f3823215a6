/*
 * Implements the kit's clock, sleep and thread identity on the standard library.
 */
#include <SupportDefs.h>

#include <atomic>
#include <chrono>
#include <thread>

bigtime_t system_time()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

status_t snooze(bigtime_t microseconds)
{
    if (microseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    return B_OK;
}

thread_id find_thread(const char* name)
{
    if (name != nullptr)
        return B_NAME_NOT_FOUND;
    static std::atomic<thread_id> next{1};
    // Each thread draws its number on its first call and keeps it: the first caller gets 1, the
    // next thread 2.
    thread_local thread_id self = next.fetch_add(1);
    return self;
}
