// BRoster: starting other programs. be_roster exists for the life of the process.
#pragma once

#include <SupportDefs.h>

typedef int32 team_id;

class BRoster {
public:
    // Opens documents with the desktop's preferred application for a MIME type. For "text/html" (and
    // "text/x-url" and "application/x-vnd.Be.URL.*") each argument is an address handed to the opener: the
    // program named by the BRISVANE_OPENER environment variable if set, else xdg-open. The opener is
    // started with posix_spawn (searched in PATH, no shell), the arguments passed as they are. Returns B_OK
    // and the child's process id in *team; B_BAD_VALUE for a null type or no arguments;
    // B_LAUNCH_FAILED_NO_PREFERRED_APP for other types; B_LAUNCH_FAILED when nothing could be started,
    // after one short line on standard error naming the start of the address, the opener and why (a
    // missing xdg-open: "install xdg-utils"). The child is reaped in the background.
    status_t Launch(const char* mimeType, int argc, const char* const* argv, team_id* team = nullptr) const;
    status_t Launch(const char* mimeType, int argc, char** argv, team_id* team = nullptr) const
    {
        return Launch(mimeType, argc, const_cast<const char* const*>(argv), team);
    }
};

extern const BRoster* be_roster;
