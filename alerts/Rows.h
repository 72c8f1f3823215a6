// The rows of one query result, read as texts: libpq gives every value as text and a
// null as an empty text (isNull tells the two apart). Rows own the result and release it when they go, so every
// path that obtains one releases it. libpq's result type stays opaque here.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_result;

namespace alerts {

class Rows {
public:
    // The number of rows and of fields (columns) of the result.
    int count() const;
    int fields() const;
    // The text of one field; valid while these Rows live.
    const char* text(int row, int field) const;
    // Whether one field is a null (its text() is then empty, as an empty text's is).
    bool isNull(int row, int field) const;
    // The texts of the first N fields of a row (null for a field the result does not have).
    template <std::size_t N> void texts(int row, const char* (&out)[N]) const
    {
        const int have = fields();
        for (std::size_t i = 0; i < N; ++i)
            out[i] = int(i) < have ? text(row, int(i)) : nullptr;
    }

    // Rows made from texts rather than by a server, as a query would answer them (nullopt: a null),
    // each row `fields` wide; for tests and tools. Empty rows (count 0) when libpq cannot be loaded.
    static Rows fromTexts(int fields, const std::vector<std::vector<std::optional<std::string>>>& rows);

private:
    friend class Session;
    struct Clear {
        void operator()(pg_result* result) const;
    };
    explicit Rows(pg_result* result) : fResult(result) {}

    std::unique_ptr<pg_result, Clear> fResult;
};

} // namespace alerts
