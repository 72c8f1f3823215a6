// Puts the resource container made at build time into the executable, as the
// section that brisvane-rsrc reads (the layout is in resources/ResourceFormat.h).
// The section is allocated so that stripping the executable keeps it, and so that
// the program can read its own resources (its icon) from memory.
#include "EmbeddedResources.h"

#ifndef BRISVANE_RSRC_FILE
#error "BRISVANE_RSRC_FILE names the container to embed"
#endif

asm(".pushsection .brisvane.rsrc,\"a\",@progbits\n"
    ".globl brisvane_rsrc_begin\n"
    ".hidden brisvane_rsrc_begin\n"
    "brisvane_rsrc_begin:\n"
    ".incbin \"" BRISVANE_RSRC_FILE "\"\n"
    ".globl brisvane_rsrc_end\n"
    ".hidden brisvane_rsrc_end\n"
    "brisvane_rsrc_end:\n"
    ".popsection\n");

extern "C" {
__attribute__((visibility("hidden"))) extern const uint8_t brisvane_rsrc_begin[];
__attribute__((visibility("hidden"))) extern const uint8_t brisvane_rsrc_end[];
}

std::span<const uint8_t> EmbeddedResources()
{
    return {brisvane_rsrc_begin, size_t(brisvane_rsrc_end - brisvane_rsrc_begin)};
}
