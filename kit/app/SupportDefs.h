// Basic types, error codes and time of the kit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t; // microseconds
typedef int32 thread_id;
typedef uint32 type_code;

// Four-character codes ('_QRQ') without relying on multi-character literals.
constexpr uint32 B_FOURCC(char a, char b, char c, char d)
{
    return (uint32(uint8(a)) << 24) | (uint32(uint8(b)) << 16) | (uint32(uint8(c)) << 8) | uint32(uint8(d));
}

enum : status_t {
    B_OK = 0,
    B_NO_ERROR = 0,
    B_ERROR = -1,
    B_GENERAL_ERROR_BASE = INT32_MIN,
    B_NO_MEMORY = B_GENERAL_ERROR_BASE + 0,
    B_IO_ERROR,
    B_PERMISSION_DENIED,
    B_BAD_INDEX,
    B_BAD_TYPE,
    B_BAD_VALUE,
    B_MISMATCHED_VALUES,
    B_NAME_NOT_FOUND,
    B_NAME_IN_USE,
    B_TIMED_OUT,
    B_INTERRUPTED,
    B_WOULD_BLOCK,
    B_CANCELED,
    B_NO_INIT,
    B_BUSY,
    B_NOT_ALLOWED,
    B_BAD_DATA,
    B_DONT_DO_THAT,
    B_BAD_PORT_ID = B_GENERAL_ERROR_BASE + 0x2000, // posting to a looper that has quit
    B_BAD_THREAD_ID,
    B_BAD_HANDLER,
    B_BAD_TEAM_ID,
    B_ENTRY_NOT_FOUND = B_GENERAL_ERROR_BASE + 0x6003,
    B_LAUNCH_FAILED = B_GENERAL_ERROR_BASE + 0x8000, // nothing could be started
    B_LAUNCH_FAILED_NO_PREFERRED_APP,
    B_UNSUPPORTED = B_GENERAL_ERROR_BASE + 0x7000,
};

// Type codes of message fields.
enum : type_code {
    B_ANY_TYPE = B_FOURCC('A', 'N', 'Y', 'T'),
    B_BOOL_TYPE = B_FOURCC('B', 'O', 'O', 'L'),
    B_INT8_TYPE = B_FOURCC('B', 'Y', 'T', 'E'),
    B_INT16_TYPE = B_FOURCC('S', 'H', 'R', 'T'),
    B_INT32_TYPE = B_FOURCC('L', 'O', 'N', 'G'),
    B_INT64_TYPE = B_FOURCC('L', 'L', 'N', 'G'),
    B_FLOAT_TYPE = B_FOURCC('F', 'L', 'O', 'T'),
    B_DOUBLE_TYPE = B_FOURCC('D', 'B', 'L', 'E'),
    B_STRING_TYPE = B_FOURCC('C', 'S', 'T', 'R'),
    B_POINT_TYPE = B_FOURCC('B', 'P', 'N', 'T'),
    B_RECT_TYPE = B_FOURCC('R', 'E', 'C', 'T'),
    B_POINTER_TYPE = B_FOURCC('P', 'N', 'T', 'R'),
    B_MESSAGE_TYPE = B_FOURCC('M', 'S', 'G', 'G'),
    B_RAW_TYPE = B_FOURCC('R', 'A', 'W', 'T'),
    B_SHARED_TYPE = B_FOURCC('S', 'H', 'R', 'D'), // the kit's own: an object shared with the message
};

// Microseconds since an arbitrary fixed point (steady clock).
bigtime_t system_time();
// Sleeps the calling thread; for tools and demos, never for waiting on the kit.
status_t snooze(bigtime_t microseconds);
// Identity of the calling thread, unique while it lives.
thread_id find_thread(const char* name = nullptr);

#ifndef B_UTF8_ELLIPSIS
#define B_UTF8_ELLIPSIS "\xE2\x80\xA6"
#endif

template <class T> inline T min_c(T a, T b) { return a < b ? a : b; }
template <class T> inline T max_c(T a, T b) { return a > b ? a : b; }
