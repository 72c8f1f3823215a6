// Puts the resource container made at build time into the executable, as the
// section that brisvane-rsrc reads (the layout is in resources/ResourceFormat.h).
// The section is allocated so that stripping the executable keeps it.
#ifndef BRISVANE_RSRC_FILE
#error "BRISVANE_RSRC_FILE names the container to embed"
#endif

asm(".pushsection .brisvane.rsrc,\"a\",@progbits\n"
    ".incbin \"" BRISVANE_RSRC_FILE "\"\n"
    ".popsection\n");
