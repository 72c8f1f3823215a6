// Small steps shared by the layout code of the three windows.
#pragma once

#include <InterfaceDefs.h>

class BTextControl;

// Sets the label alignment, then the text alignment, of a text control. Each
// change reads both alignments and writes both back with the control's window
// locked; a change whose lock cannot be taken is skipped.
void AlignTextControl(BTextControl* control, alignment labelAlignment, alignment textAlignment);
