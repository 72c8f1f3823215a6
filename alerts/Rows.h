// The rows of one query result, read as texts: libpq gives every value as text and a
// null as an empty text (isNull tells the two apart). Rows own the result and release it when they go, so every
// path that obtains one releases it. libpq's result type stays opaque here.
#pragma once

#include <memory>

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

private:
    friend class Session;
    struct Clear {
        void operator()(pg_result* result) const;
    };
    explicit Rows(pg_result* result) : fResult(result) {}

    std::unique_ptr<pg_result, Clear> fResult;
};

} // namespace alerts
