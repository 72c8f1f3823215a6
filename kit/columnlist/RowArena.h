// RowArena: memory for list rows and their texts, carved in the order asked for
// from big chunks, so that a million rows are a few hundred allocations and
// their memory lies together. Each chunk counts what it holds; releasing a
// piece only counts down, and a chunk goes back to the system when its last
// piece is released. Pieces may be released on any thread. Kit-internal.
//
// Under a sanitizer the arena takes nothing (every piece is the caller's own
// malloc), so that the sanitizer still sees each row.
#pragma once

#include <cstddef>

namespace clv_detail {

// Whether Allocate serves pieces of `size` bytes; the same answer for the same
// size, always, so that a piece's size tells where to release it.
bool ArenaTakes(size_t size);

// A piece of `size` bytes (8-byte aligned) from the calling thread's current
// chunk; nullptr when ArenaTakes(size) is false. Throws std::bad_alloc.
void* ArenaAllocate(size_t size);

// Grows or shrinks the piece in place when it is the calling thread's latest
// one and the chunk has room; false (nothing changed) otherwise.
bool ArenaResize(void* piece, size_t oldSize, size_t newSize);

// Gives a piece back.
void ArenaRelease(void* piece);

} // namespace clv_detail
