// Error codes live in SupportDefs.h; this header exists for code that includes it by name.
#pragma once
#include <SupportDefs.h>
