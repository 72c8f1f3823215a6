/*
 * Joins a drawn label to an inner one-line text view and turns what the user does there into
 * messages. Input reports its edits and its gains and losses of focus to the control.
 * fPreviousText is the text last committed or seen when the focus arrived, and a loss of focus
 * invokes only if the text differs from it. fSetting is raised while the control sets the text
 * itself, so that those edits go unreported. _Layout places the field and has to run again after a
 * change of size, font or divider.
 */
#include "TextControl.h"

#include "controls/Look.h"

#include <AppDefs.h>
#include <Clipboard.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The field: a text view that keeps to one line and reports to its control.
class BTextControl::Input : public BTextView {
public:
    Input(BTextControl* control, BRect frame)
        : BTextView(frame, "_input_", BRect(0, 0, frame.Width(), frame.Height()), B_FOLLOW_LEFT_RIGHT,
                    B_WILL_DRAW | B_NAVIGABLE),
          fControl(control)
    {
        SetWordWrap(false);
    }

    void KeyDown(const char* bytes, int32 numBytes) override
    {
        if (numBytes == 1 && bytes[0] == B_ENTER) {
            // Enter commits: the text is taken as it is now.
            fControl->fPreviousText = Text();
            // fPreviousText is already up to date here, so leaving the field without further
            // typing does not invoke a second time.
            if (fControl->IsEnabled())
                fControl->Invoke();
            SelectAll();
            return;
        }
        BTextView::KeyDown(bytes, numBytes);
    }

    void MakeFocus(bool focus) override
    {
        // The window calls MakeFocus(false) once the focus has moved on.
        BTextView::MakeFocus(focus);
        // Passes on real transitions only. A repeated MakeFocus(true) would otherwise overwrite
        // fPreviousText with half-edited text, and the change would go unnoticed when the focus
        // leaves.
        if (fHadFocus != IsFocus()) {
            fHadFocus = IsFocus();
            fControl->_InputFocusChanged(fHadFocus);
        }
    }

    void Paste(BClipboard* clipboard) override
    {
        // One line: pasted line breaks become spaces.
        if (!clipboard || !IsEditable())
            return;
        std::string text = clipboard->Text();
        for (char& c : text)
            if (c == '\n' || c == '\r')
                c = ' ';
        int32 start, end;
        GetSelection(&start, &end);
        Delete(start, end);
        Insert(start, text.data(), int32(text.size()));
        Select(start + int32(text.size()), start + int32(text.size()));
        ScrollToSelection();
    }

protected:
    void InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs) override
    {
        // The base class edits first, so the text already includes the change when the
        // modification message goes out.
        BTextView::InsertText(text, length, offset, runs);
        if (!fSetting)
            fControl->_InputModified();
    }

    void DeleteText(int32 from, int32 to) override
    {
        BTextView::DeleteText(from, to);
        if (!fSetting && to > from)
            fControl->_InputModified();
    }

public:
    bool fSetting = false; // true while the control sets the text itself

private:
    BTextControl* fControl;
    bool fHadFocus = false;
};

// The divider starts as the label's width plus 6, rounded down: a label 41.3 wide gives 47.
// Without a label it is 0 and the field fills the control.
BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* initialText, BMessage* message,
                           uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, (flags | B_WILL_DRAW) & ~B_NAVIGABLE)
{
    // Keyboard navigation stops at the field, not at the control around it.
    fDivider = label && *label ? std::floor(StringWidth(label) + 6) : 0;
    fInput = new Input(this, BRect(0, 0, 10, 10));
    AddChild(fInput);
    fInput->fSetting = true;
    fInput->SetText(initialText ? initialText : "");
    fInput->fSetting = false;
    _Layout();
}

BTextControl::~BTextControl() = default;

BTextView* BTextControl::TextView() const { return fInput; }

void BTextControl::AttachedToWindow()
{
    BControl::AttachedToWindow();
    _Layout();
}

BRect BTextControl::FieldFrame() const
{
    BRect b = Bounds();
    return BRect(b.left + fDivider, b.top, b.right, b.bottom);
}

void BTextControl::_Layout()
{
    BRect field = FieldFrame();
    // Two units on each side are left for the frame, whose focused form draws one outline on the
    // field's edge and another a unit further in.
    BRect inner = field.InsetByCopy(2, 2);
    // Below 4 units of width or height nothing is left: 0 to 3 would become 2 to 1. The field's
    // own rectangle is used then, with right and bottom kept from falling below left and top.
    if (!inner.IsValid())
        inner = BRect(field.left, field.top, std::max(field.left, field.right), std::max(field.top, field.bottom));
    fInput->MoveTo(inner.LeftTop());
    fInput->ResizeTo(inner.Width(), inner.Height());
    // Centre the line vertically inside the field.
    float line = fInput->LineHeight();
    float top = std::max(0.0f, std::floor((inner.Height() + 1 - line) / 2));
    fInput->SetTextRect(BRect(2, top, std::max(2.0f, inner.Width() - 2), top + line - 1));
    Invalidate();
}

void BTextControl::FrameResized(float width, float height)
{
    _Layout();
    BControl::FrameResized(width, height);
}

void BTextControl::SetFont(const BFont* font, uint32 mask)
{
    BControl::SetFont(font, mask);
    fInput->SetFont(font, mask);
    _Layout();
}

void BTextControl::SetViewColor(rgb_color color)
{
    BControl::SetViewColor(color);
    SetLowColor(color);
}

void BTextControl::SetEnabled(bool enabled)
{
    if (enabled == IsEnabled())
        return;
    BControl::SetEnabled(enabled);
    fInput->MakeEditable(enabled);
    fInput->MakeSelectable(enabled);
    fInput->SetViewColor(enabled ? B_WHITE_COLOR : look::kPanel);
    fInput->SetHighColor(enabled ? look::kText : look::kDisabledText);
    // This comes after BControl::SetEnabled so that _InputFocusChanged finds the control disabled
    // and does not invoke for a half-typed text.
    if (!enabled && fInput->IsFocus())
        fInput->MakeFocus(false);
    fInput->Invalidate();
}

void BTextControl::SetText(const char* text)
{
    fInput->fSetting = true;
    fInput->SetText(text);
    fInput->fSetting = false;
    // A text set by the program while the field has the focus is not a change by the user.
    if (fInput->IsFocus())
        fPreviousText = fInput->Text();
}

const char* BTextControl::Text() const { return fInput->Text(); }

int32 BTextControl::TextLength() const { return fInput->TextLength(); }

// The control takes ownership: the message must come from new, the one held before is deleted, and
// null stops the reports.
void BTextControl::SetModificationMessage(BMessage* message) { fModificationMessage.reset(message); }

void BTextControl::_InputModified()
{
    // The qualified call bypasses a subclass's Invoke, which therefore runs for commits but not
    // for each edit.
    if (fModificationMessage)
        BControl::Invoke(fModificationMessage.get());
}

void BTextControl::SetAlignment(alignment label, alignment text)
{
    fLabelAlign = label;
    fInput->SetAlignment(text);
    Invalidate();
}

void BTextControl::GetAlignment(alignment* label, alignment* text) const
{
    if (label)
        *label = fLabelAlign;
    if (text)
        *text = fInput->Alignment();
}

void BTextControl::SetDivider(float x)
{
    fDivider = std::max(0.0f, std::floor(x));
    _Layout();
}

status_t BTextControl::Invoke(BMessage* message) { return BControl::Invoke(message); }

namespace {

bool IsShiftTab(BMessage* message)
{
    const char* bytes = nullptr;
    int32 mods = 0;
    return message && message->what == B_KEY_DOWN && message->FindString("bytes", &bytes) == B_OK && bytes &&
           bytes[0] == B_TAB && message->FindInt32("modifiers", &mods) == B_OK && (mods & B_SHIFT_KEY);
}

} // namespace

void BTextControl::MakeFocus(bool focus)
{
    // A control that is itself navigable is reached by Shift-Tab from its own field: the
    // focus goes on to the view before the control instead of back into the field.
    if (focus && fInput->IsFocus() && Window() && IsShiftTab(Window()->CurrentMessage())) {
        // The list wraps round: with the control at index 0 of 3 views, (0 + 3 - 1) % 3 picks
        // index 2. Two views or fewer could be just the control and its field, so the focus then
        // stays where it is.
        std::vector<BView*> views = Window()->_NavigableViews();
        auto it = std::find(views.begin(), views.end(), this);
        if (it != views.end() && views.size() > 2) {
            size_t i = size_t(it - views.begin());
            BView* previous = views[(i + views.size() - 1) % views.size()];
            if (previous != fInput)
                previous->MakeFocus(true);
        }
        return;
    }
    // The field takes the focus for the control.
    if (focus)
        fInput->MakeFocus(true);
    else if (fInput->IsFocus())
        fInput->MakeFocus(false);
    else
        BControl::MakeFocus(false);
}

void BTextControl::_InputFocusChanged(bool focused)
{
    if (focused) {
        fPreviousText = fInput->Text();
        // Arriving by keyboard selects the whole text; a click places the caret afterwards.
        fInput->SelectAll();
    } else {
        // The text view draws its selection with or without the focus, so it is collapsed to the
        // end on leaving.
        fInput->Select(fInput->TextLength(), fInput->TextLength());
        // Contents are compared, not edits counted: changing 10 to 12 and back to 10 invokes
        // nothing.
        if (fPreviousText != fInput->Text()) {
            fPreviousText = fInput->Text();
            if (IsEnabled())
                Invoke();
        }
    }
    _FocusChanged();
}

void BTextControl::MouseDown(BPoint where)
{
    // The field's own view covers the inside, so this catches clicks on the frame around it.
    if (IsEnabled() && FieldFrame().Contains(where))
        fInput->MakeFocus(true);
    BControl::MouseDown(where);
}

void BTextControl::Draw(BRect)
{
    rgb_color high = HighColor();
    BRect field = FieldFrame();
    bool focused = fInput->IsFocus() && Window() && Window()->IsActive();
    if (focused) {
        look::Edges(this, field, look::kShadow, look::kLight);
        look::Edges(this, field.InsetByCopy(1, 1), look::kFocus, look::kFocus);
    } else {
        look::Sunken(this, field);
    }

    const char* label = Label();
    if (*label && fDivider > 0) {
        float width = StringWidth(label);
        float x = 0;
        if (fLabelAlign == B_ALIGN_RIGHT)
            x = fDivider - 3 - width;
        else if (fLabelAlign == B_ALIGN_CENTER)
            x = std::floor((fDivider - width) / 2);
        // The label shares the baseline of the field's text.
        font_height ih;
        fInput->GetFontHeight(&ih);
        float baseline = fInput->Frame().top + fInput->TextRect().top + std::ceil(ih.ascent);
        SetHighColor(IsEnabled() ? high : look::kDisabledText);
        DrawString(label, BPoint(x, baseline));
    }
    SetHighColor(high);
    _FocusDrawn();
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
    if (width)
        *width = Bounds().Width();
    if (height)
        *height = std::ceil(fInput->LineHeight()) + 8;
}
