#include "Layout.h"

#include <TextControl.h>

void AlignTextControl(BTextControl* control, alignment labelAlignment, alignment textAlignment)
{
    alignment label, text;
    if (control->LockLooper()) {
        control->GetAlignment(&label, &text);
        control->SetAlignment(labelAlignment, text);
        control->UnlockLooper();
    }
    if (control->LockLooper()) {
        control->GetAlignment(&label, &text);
        control->SetAlignment(label, textAlignment);
        control->UnlockLooper();
    }
}
