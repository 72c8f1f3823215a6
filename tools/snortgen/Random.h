#pragma once
// A small deterministic random source (xoshiro256**, seeded through splitmix64). The standard
// library's distributions differ between implementations, so the generator draws only
// through these functions: the same seed gives the same rows everywhere.

#include <cstdint>

namespace snortgen {

__extension__ typedef unsigned __int128 Uint128;

class Random {
public:
    explicit Random(std::uint64_t seed)
    {
        for (auto& s : fState) {
            seed += 0x9e3779b97f4a7c15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            s = z ^ (z >> 31);
        }
    }

    std::uint64_t Next()
    {
        const std::uint64_t result = Rotl(fState[1] * 5, 7) * 9;
        const std::uint64_t t = fState[1] << 17;
        fState[2] ^= fState[0];
        fState[3] ^= fState[1];
        fState[1] ^= fState[2];
        fState[0] ^= fState[3];
        fState[2] ^= t;
        fState[3] = Rotl(fState[3], 45);
        return result;
    }

    // A value in [0, n); n > 0.
    std::uint64_t Below(std::uint64_t n)
    {
        return static_cast<std::uint64_t>((static_cast<Uint128>(Next()) * n) >> 64);
    }

    // A value in [lo, hi].
    std::int64_t Between(std::int64_t lo, std::int64_t hi)
    {
        return lo + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(hi - lo) + 1));
    }

    // A value in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

private:
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t fState[4];
};

} // namespace snortgen
