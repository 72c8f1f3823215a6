/*
 * Copies the plain font at a requested size, clears lists together with their rows, and realigns
 * text controls under their window's lock.
 */
#include "Layout.h"

#include <ColumnListView.h>
#include <ListItem.h>
#include <TextControl.h>

#include <vector>

BFont PlainFont(float size)
{
    BFont font(be_plain_font);
    font.SetSize(size);
    return font;
}

void EmptyAndRelease(ColumnListView* list)
{
    // MakeEmpty drops the list's pointers, so they are saved first and the rows deleted last.
    std::vector<BListItem*> rows;
    rows.reserve(size_t(list->CountItems()));
    for (int32 i = 0; i < list->CountItems(); i++)
        rows.push_back(list->ItemAt(i));
    list->MakeEmpty();
    for (BListItem* row : rows)
        delete row;
}

void AlignTextControl(BTextControl* control, alignment labelAlignment, alignment textAlignment)
{
    alignment label, text;
    if (control->LockLooper()) {
        control->GetAlignment(&label, &text);
        control->SetAlignment(labelAlignment, text);
        control->UnlockLooper();
    }
    if (control->LockLooper()) {
        // Read again so that the label alignment just set is written back unchanged.
        control->GetAlignment(&label, &text);
        control->SetAlignment(label, textAlignment);
        control->UnlockLooper();
    }
}
