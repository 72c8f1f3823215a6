#include "RowArena.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace clv_detail {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kEnabled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kEnabled = false;
#else
constexpr bool kEnabled = true;
#endif
#else
constexpr bool kEnabled = true;
#endif

// Chunks are aligned to their size, so a piece finds its chunk by masking.
constexpr size_t kChunkSize = size_t(1) << 18;
// Larger pieces would waste too much of a chunk's tail.
constexpr size_t kLargest = kChunkSize / 16;

struct Chunk {
    // Pieces alive, plus one while the chunk is a thread's current one.
    std::atomic<uint32_t> live;
    // Bytes handed out, header included; touched by the owning thread only.
    size_t top;
};

constexpr size_t kHeader = (sizeof(Chunk) + 15) & ~size_t(15);

size_t Round(size_t size) { return (size + 7) & ~size_t(7); }

void Unref(Chunk* chunk)
{
    if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        chunk->~Chunk();
        std::free(chunk);
    }
}

// The calling thread's chunk; let go of when the thread ends.
struct Current {
    Chunk* chunk = nullptr;
    ~Current()
    {
        if (chunk != nullptr)
            Unref(chunk);
    }
};

thread_local Current current;

} // namespace

bool ArenaTakes(size_t size) { return kEnabled && size <= kLargest; }

void* ArenaAllocate(size_t size)
{
    if (!ArenaTakes(size))
        return nullptr;
    size = Round(size);
    Chunk* chunk = current.chunk;
    if (chunk == nullptr || chunk->top + size > kChunkSize) {
        void* memory = std::aligned_alloc(kChunkSize, kChunkSize);
        if (memory == nullptr)
            throw std::bad_alloc();
        Chunk* fresh = new (memory) Chunk{{1}, kHeader};
        if (chunk != nullptr)
            Unref(chunk);
        current.chunk = chunk = fresh;
    }
    char* piece = reinterpret_cast<char*>(chunk) + chunk->top;
    chunk->top += size;
    chunk->live.fetch_add(1, std::memory_order_relaxed);
    return piece;
}

bool ArenaResize(void* piece, size_t oldSize, size_t newSize)
{
    Chunk* chunk = current.chunk;
    if (!kEnabled || chunk == nullptr || newSize > kLargest)
        return false;
    oldSize = Round(oldSize);
    newSize = Round(newSize);
    char* end = reinterpret_cast<char*>(chunk) + chunk->top;
    if (static_cast<char*>(piece) + oldSize != end || chunk->top - oldSize + newSize > kChunkSize)
        return false;
    chunk->top = chunk->top - oldSize + newSize;
    return true;
}

void ArenaRelease(void* piece)
{
    if (piece == nullptr)
        return;
    auto address = reinterpret_cast<uintptr_t>(piece) & ~uintptr_t(kChunkSize - 1);
    Unref(reinterpret_cast<Chunk*>(address));
}

} // namespace clv_detail
