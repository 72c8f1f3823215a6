// The scale of a display: how many device pixels one unit of the kit's coordinates takes. Frames,
// bounds, font sizes and mouse positions stay in the kit's units; only the pixels behind them grow.
//
// Chosen, first found: BRISVANE_SCALE; where the window system scales windows itself (Wayland), its
// ratio of drawable to window size; GDK_SCALE; the X resource Xft.dpi over 96; else 1. Each is
// given here as text (null when absent), so that the choice is a pure function.
#pragma once

#include <cmath>
#include <string>

namespace kit {

inline constexpr double kMinScale = 1;
inline constexpr double kMaxScale = 4;

// Reads a scale ("2", "1.5"): a number from 1 to 4 and nothing else. False with a reason otherwise.
bool ParseScale(const char* text, double* scale, std::string* error);

// The value of Xft.dpi in the text of an X resource database (RESOURCE_MANAGER); null when absent.
std::string XftDpiOf(const char* resources);

struct ScaleSources {
    const char* brisvane = nullptr; // BRISVANE_SCALE
    double windowSystem = 0;        // drawable / window size where the window system scales; 0: none
    const char* gdk = nullptr;      // GDK_SCALE
    const char* xftDpi = nullptr;   // the value of Xft.dpi
};

// The scale the sources give. An invalid value gives 1 and a one-line message in *warning (else it
// is left empty); values beyond the range are clamped into it when they come from the desktop.
double ChooseScale(const ScaleSources& sources, std::string* warning);

// From the process's environment (BRISVANE_SCALE and GDK_SCALE) and the given desktop values;
// prints the warning on standard error.
double ScaleFromEnvironment(double windowSystem, const char* xftDpi);

// Device pixels spanned by the kit's pixel edge e: whole pixels, rounded, so that rects next to each
// other stay next to each other at any scale.
inline long DeviceEdge(double e, double scale) { return long(std::floor(e * scale + 0.5)); }

} // namespace kit
