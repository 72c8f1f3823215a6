// The colour map of Brisvane's 8-bit icons.
// Indices 0..215: a 6x6x6 colour cube, index = 36 * r + 6 * g + b with each
// level 0..5 meaning 0, 51, 102, 153, 204, 255. Indices 216..254: 39 greys from
// dark to light, value 8 + 6 * (index - 216), between the cube's own greys.
// Index 255: transparent.
#pragma once

#include <cstdint>

namespace rsrc {

constexpr uint8_t kTransparentIndex = 255;

struct PaletteRgb {
    uint8_t r, g, b;
};

constexpr PaletteRgb PaletteColor(uint8_t index)
{
    if (index < 216) {
        return {uint8_t(index / 36 * 51), uint8_t(index / 6 % 6 * 51), uint8_t(index % 6 * 51)};
    }
    if (index < 255) {
        uint8_t v = uint8_t(8 + (index - 216) * 6); // 8 .. 236, between the cube's greys
        return {v, v, v};
    }
    return {0, 0, 0};
}

// The colour of an index as a 32-bit ARGB pixel (alpha in the high byte): opaque, or 0 when transparent.
constexpr uint32_t PaletteArgb(uint8_t index)
{
    if (index == kTransparentIndex)
        return 0;
    PaletteRgb c = PaletteColor(index);
    return 0xff000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

} // namespace rsrc
