// Small steps shared by the windows' layout and list code.
#pragma once

#include <Font.h>
#include <InterfaceDefs.h>

class BTextControl;
class ColumnListView;

// The plain font at another size.
BFont PlainFont(float size);

// Empties a list and releases its rows: the list gives them up without deleting them, and nothing
// else refers to them.
void EmptyAndRelease(ColumnListView* list);

// Sets the label alignment, then the text alignment, of a text control. Each
// change reads both alignments and writes both back with the control's window
// locked; a change whose lock cannot be taken is skipped.
void AlignTextControl(BTextControl* control, alignment labelAlignment, alignment textAlignment);
