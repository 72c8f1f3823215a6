// Resolving addresses to names without holding a window. ResolveNames answers at once, having
// started a thread of its own that asks the resolver for every public address (each on a
// thread, all at once) and waits for them until the time limit: private and reserved ranges are
// never asked. Each address's answer is posted to the window as a kNameResolved message; a window
// that has closed gets nothing. A resolver that never answers keeps only its own thread waiting,
// never the window nor the program's exit.
#pragma once

#include <Messenger.h>
#include <SupportDefs.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Fields:
//   "address" B_INT64_TYPE   the address (0 to 2^32 - 1)
//   "text"    B_STRING_TYPE  what to show beside it: the name (its controls marked, its length
//                            bounded), "no name", "not looked up: a private or reserved
//                            address", or "no answer within N s"
enum : uint32 { kNameResolved = 'nmRs' };

// A resolver: the address's name, nullopt when it has none. Called on a thread of its own.
using NameLookup = std::function<std::optional<std::string>(uint32_t address)>;

// The system's resolver: getnameinfo, a name or nothing.
std::optional<std::string> SystemNameLookup(uint32_t address);
// The resolver ResolveNames uses from now on (tests set their own); SystemNameLookup until set,
// and again when set to an empty function.
void SetNameLookup(NameLookup lookup);

// How long an address's name is waited for, by default.
inline constexpr bigtime_t kNameLookupLimit = 5000000;

void ResolveNames(const BMessenger& window, std::vector<uint32_t> addresses, bigtime_t limit = kNameLookupLimit);
