// Giving free memory back to the system: glibc's allocator keeps what was freed (on each thread's
// own arena) unless asked, and a window that held a large answer would leave the process that much
// bigger.
#pragma once

#include <malloc.h>

inline void GiveBackFreeMemory()
{
    // Under a sanitizer the allocator is the sanitizer's: glibc's holds nothing and was never set
    // up, and two threads trimming it first at once race in setting it up (a crash).
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    malloc_trim(0);
#endif
}
