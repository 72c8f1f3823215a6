// Compiled as a file of windows/: must compile (the checks above fail for the right reason).
#include <ColumnListView.h>
#include <Window.h>
