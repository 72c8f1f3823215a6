// Settings: what Brisvane remembers between runs, kept in $XDG_CONFIG_HOME/brisvane/settings.conf
// ($HOME/.config when XDG_CONFIG_HOME is unset or not absolute) as a small key file of "key=value"
// lines ('#' starts a comment). Unknown keys are skipped, so that a newer file still loads; a file
// that cannot be read as settings is reported once on standard error and the defaults are used
// instead (the next save replaces it). Saving writes a temporary file beside it and renames it over
// the old one, so that a crash never leaves half a file. Nothing here ever stops the program.
#pragma once

#include <Rect.h>
#include <SupportDefs.h>

#include <optional>
#include <string>
#include <vector>

// The columns of one list: widths left to right, and the sort (key -1: unsorted).
struct ListSettings {
    std::vector<float> widths;
    int32 sortKey = -1;
    bool descending = false;

    bool operator==(const ListSettings&) const = default;
};

struct Settings {
    // The last server connected to; empty when none is remembered.
    std::string server;
    // The main window's frame (content area, screen coordinates).
    std::optional<BRect> frame;
    ListSettings alerts;
    ListSettings top;
    // Reserved for the live mode, which reads it once it exists.
    bool live = false;
    // The registry look-up's address template ("lookup" in the file; empty: the default), where
    // "{address}" stands for the address (AddressLookup.h).
    std::string lookup;
    // Preferences the window of that name edits go here, each with its key in the file.

    bool operator==(const Settings&) const = default;
};

// The registry look-up's template: BRISVANE_LOOKUP when set and not empty, else the settings
// file's "lookup", else the default (https://rdap.org/ip/{address}).
std::string LookupTemplate();

// The file's path; empty when neither variable gives a home for it.
std::string SettingsPath();

// The text of a file and back. ParseSettings fails on a line that is not a comment, blank or
// "key=value", or on a value its key cannot take; `error` then says which line and why.
bool ParseSettings(const std::string& text, Settings* settings, std::string* error);
std::string FormatSettings(const Settings& settings);

// Reads the file at path (SettingsPath() when empty): a missing file gives the defaults silently;
// an unreadable or broken one gives them too, said once per run on standard error.
Settings LoadSettings(const std::string& path = std::string());
// Writes the file atomically, making its folder when needed; false (said once per run on standard
// error) when it cannot.
bool SaveSettings(const Settings& settings, const std::string& path = std::string());
