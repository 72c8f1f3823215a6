/*
 * Chooses the factor by which the kit's units are enlarged to device pixels. ScaleFromEnvironment
 * collects the candidates and hands them to ChooseScale, which asks them in order: BRISVANE_SCALE,
 * the window system, GDK_SCALE, Xft.dpi, and finally 1. The first one that counts as set decides;
 * a malformed one gives 1 and a warning instead of passing the turn on. XftDpiOf cuts the dpi text
 * out of an X resource string, in the form ChooseScale reads.
 */
#include "DisplayScale.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {

bool ParseScale(const char* text, double* scale, std::string* error)
{
    if (text == nullptr || *text == '\0') {
        *error = "empty";
        return false;
    }
    // Digits and at most one point, nothing else (no signs, exponents, spaces or units).
    int points = 0, digits = 0;
    for (const char* p = text; *p; p++) {
        if (*p == '.')
            points++;
        else if (*p >= '0' && *p <= '9')
            digits++;
        else {
            *error = "not a number";
            return false;
        }
    }
    // A lone "." has no digits and fails here; ".5" passes and then fails the range test.
    if (points > 1 || digits == 0) {
        *error = "not a number";
        return false;
    }
    double v = std::strtod(text, nullptr);
    if (!(v >= kMinScale && v <= kMaxScale)) {
        *error = "not between 1 and 4";
        return false;
    }
    *scale = v;
    return true;
}

std::string XftDpiOf(const char* resources)
{
    if (resources == nullptr)
        return std::string();
    // Lines "name:\tvalue"; the last one for a name wins, as in the resource database.
    std::string found;
    const char* line = resources;
    while (*line) {
        const char* end = std::strchr(line, '\n');
        if (end == nullptr)
            end = line + std::strlen(line);
        std::string l(line, size_t(end - line));
        size_t colon = l.find(':');
        if (colon != std::string::npos) {
            std::string name = l.substr(0, colon);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.pop_back();
            if (name == "Xft.dpi" || name == "*dpi" || name == "Xft*dpi") {
                std::string value = l.substr(colon + 1);
                size_t b = value.find_first_not_of(" \t");
                size_t e = value.find_last_not_of(" \t\r");
                found = b == std::string::npos ? std::string() : value.substr(b, e - b + 1);
                // The exact name outranks the two patterns: it replaces what they set earlier and
                // ends the search, so a later pattern cannot override it.
                if (name == "Xft.dpi")
                    break;
            }
        }
        line = *end ? end + 1 : end;
    }
    return found;
}

double ChooseScale(const ScaleSources& s, std::string* warning)
{
    warning->clear();
    std::string error;
    double v = 1;
    // Set but empty counts as set here and ends in a warning and scale 1, whereas an empty
    // GDK_SCALE or Xft.dpi is passed over.
    if (s.brisvane != nullptr) {
        if (ParseScale(s.brisvane, &v, &error))
            return v;
        *warning = std::string("BRISVANE_SCALE \"") + s.brisvane + "\" is " + error + "; drawing at scale 1";
        return 1;
    }
    // A window system that reports 1 or less has no say, and the next sources are asked.
    if (s.windowSystem > 1)
        return std::fmin(s.windowSystem, kMaxScale);
    if (s.gdk != nullptr && *s.gdk != '\0') {
        // GDK_SCALE is a whole number.
        char* end = nullptr;
        long g = std::strtol(s.gdk, &end, 10);
        // The whole text must be used up: "1.5" stops at the point and is refused.
        if (end == s.gdk || *end != '\0' || g < 1) {
            *warning = std::string("GDK_SCALE \"") + s.gdk + "\" is not a whole number from 1; drawing at scale 1";
            return 1;
        }
        return std::fmin(double(g), kMaxScale);
    }
    if (s.xftDpi != nullptr && *s.xftDpi != '\0') {
        char* end = nullptr;
        double dpi = std::strtod(s.xftDpi, &end);
        if (end == s.xftDpi || *end != '\0' || !(dpi > 0) || !std::isfinite(dpi)) {
            *warning = std::string("Xft.dpi \"") + s.xftDpi + "\" is not a number; drawing at scale 1";
            return 1;
        }
        // The desktop's steps: quarters, never below 1.
        double q = std::round(dpi / 96 * 4) / 4;
        // 120 dpi gives 1.25 and 144 gives 1.5; 72 gives 0.75, which is raised to kMinScale.
        return std::fmin(std::fmax(q, kMinScale), kMaxScale);
    }
    return 1;
}

double ScaleFromEnvironment(double windowSystem, const char* xftDpi)
{
    ScaleSources s;
    s.brisvane = std::getenv("BRISVANE_SCALE");
    s.windowSystem = windowSystem;
    s.gdk = std::getenv("GDK_SCALE");
    s.xftDpi = xftDpi;
    std::string warning;
    double scale = ChooseScale(s, &warning);
    if (!warning.empty())
        std::fprintf(stderr, "brisvane: %s\n", warning.c_str());
    return scale;
}

} // namespace kit
