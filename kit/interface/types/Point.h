// BPoint: a position in pixels; whole numbers are pixel centres' top-left corners as on the original platform.
#pragma once

#include <SupportDefs.h>

class BRect;

class BPoint {
public:
    float x = 0;
    float y = 0;

    constexpr BPoint() = default;
    constexpr BPoint(float x_, float y_) : x(x_), y(y_) {}

    void Set(float x_, float y_)
    {
        x = x_;
        y = y_;
    }
    // Moves the point inside rect (clamping each coordinate).
    void ConstrainTo(BRect rect);
    void PrintToStream() const;

    constexpr BPoint operator+(const BPoint& o) const { return BPoint(x + o.x, y + o.y); }
    constexpr BPoint operator-(const BPoint& o) const { return BPoint(x - o.x, y - o.y); }
    constexpr BPoint operator-() const { return BPoint(-x, -y); }
    BPoint& operator+=(const BPoint& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    BPoint& operator-=(const BPoint& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const BPoint& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const BPoint& o) const { return !(*this == o); }
};

inline constexpr BPoint B_ORIGIN(0, 0);
