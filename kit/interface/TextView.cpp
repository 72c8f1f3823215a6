/*
 * Holds the text as one byte string with two byte offsets into it, the anchor and the caret, and
 * keeps a layout object in step with them. Edits go through the InsertText and DeleteText hooks,
 * which change the bytes and shift both offsets; _Changed must follow to lay out again, refresh
 * the scroll bars and redraw. Keys end in _MoveCaret or _ReplaceSelection, mouse events in
 * _SetSelection, and both input paths finish by offering the new selection to the primary
 * selection. Layout coordinates start at the text rectangle's corner, so geometry calls and
 * drawing translate by fTextRect.
 */
#include "TextView.h"

#include "controls/Look.h"
#include "textview/TextLayout.h"
#include "textview/Utf8.h"

#include <Clipboard.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <TextControl.h>
#include <Window.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// In microseconds, the unit of system_time(), so half a second.
constexpr bigtime_t kDoubleClickTime = 500000;
constexpr bigtime_t kBlinkRate = 500000;

} // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags | B_FRAME_EVENTS | B_PULSE_NEEDED)
{
    _Init(textRect, nullptr, nullptr);
}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, const BFont* font, const rgb_color* color,
                     uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags | B_FRAME_EVENTS | B_PULSE_NEEDED)
{
    _Init(textRect, font, color);
}

// Defined here because the header just forward-declares TextLayout, and unique_ptr needs the
// complete type to delete it.
BTextView::~BTextView() = default;

void BTextView::_Init(BRect textRect, const BFont* font, const rgb_color* color)
{
    // The layout comes first, since _Layout() dereferences fLayout without a check.
    fLayout = std::make_unique<textview::TextLayout>();
    fTextRect = textRect;
    SetViewColor(B_WHITE_COLOR);
    SetLowColor(B_WHITE_COLOR);
    if (color)
        SetHighColor(*color);
    // The qualified call bypasses the override, which would run _Changed; the layout gets its
    // font, width and text by hand below instead.
    BView::SetFont(font ? font : be_plain_font);
    BFont current;
    GetFont(&current);
    _Layout().SetFont(current);
    // BRect edges are inclusive, so a rectangle from 0 to 99 has Width() 99 but covers 100 pixels;
    // hence the + 1 wherever the layout width is set.
    _Layout().SetWidth(fTextRect.Width() + 1, fWrap);
    _Layout().Update(fText);
}

textview::TextLayout& BTextView::_Layout() const { return *fLayout; }

void BTextView::AttachedToWindow()
{
    BView::AttachedToWindow();
    _UpdateScrollBars();
    // The caret blinks on Pulse; give the window a pulse if it has none.
    if ((Flags() & B_PULSE_NEEDED) && Window() && Window()->PulseRate() == 0)
        Window()->SetPulseRate(kBlinkRate);
}

void BTextView::DetachedFromWindow()
{
    // Ends a drag in progress, so that moves arriving after a later attach do not go on selecting.
    fTracking = false;
    BView::DetachedFromWindow();
}

// ---- text and its two hooks

void BTextView::InsertText(const char* text, int32 length, int32 offset, const text_run_array*)
{
    // The hook touches the bytes and the two offsets and nothing on screen. Callers run _Changed
    // afterwards, once for a whole edit, and must pass a length that is not negative.
    offset = std::clamp(offset, int32(0), TextLength());
    fText.insert(size_t(offset), text, size_t(length));
    // An offset at the insertion point moves too: with the caret at 5, inserting 3 bytes at 5
    // leaves it at 8, after the new text.
    auto shift = [&](int32& p) {
        if (p >= offset)
            p += length;
    };
    shift(fAnchor);
    shift(fCaret);
}

void BTextView::DeleteText(int32 from, int32 to)
{
    from = std::clamp(from, int32(0), TextLength());
    // The lower bound is from, so a reversed range becomes empty instead of giving erase a
    // negative length.
    to = std::clamp(to, from, TextLength());
    fText.erase(size_t(from), size_t(to - from));
    // Deleting bytes 2 to 5 moves an offset of 7 to 4, pulls 4 and 5 back to 2 and leaves 1 alone.
    auto shift = [&](int32& p) {
        if (p >= to)
            p -= to - from;
        else if (p > from)
            p = from;
    };
    shift(fAnchor);
    shift(fCaret);
}

void BTextView::_Changed()
{
    // The layout is updated before the scroll bars, which read its size. A fGoalX of -1 means that
    // no column is remembered, so the next up or down move takes a new one.
    _Layout().Update(fText);
    fGoalX = -1;
    _ResetCaret();
    _UpdateScrollBars();
    Invalidate();
}

void BTextView::_UpdateScrollBars()
{
    // Scroll bars targeting the view cover the text plus the margins around the text rectangle.
    BRect b = Bounds();
    if (BScrollBar* bar = ScrollBar(B_VERTICAL)) {
        // A text rectangle reaching past the bounds (the view shrank) leaves no margin, never less.
        float total = fTextRect.top + _Layout().Height() + std::max(0.0f, b.Height() - fTextRect.bottom);
        // The range is what does not fit in the view. With text top 5, layout height 300, view
        // Height() 199 and rectangle bottom 194, total is 310, the range ends at 110 and the
        // proportion is 200/310.
        float extra = std::max(0.0f, total - b.Height() - 1);
        bar->SetRange(0, extra);
        bar->SetProportion(total > 0 ? std::min(1.0f, (b.Height() + 1) / total) : 1.0f);
        // A page is the view height less one line, which keeps a line of context, but at least one
        // line in a very low view.
        bar->SetSteps(LineHeight(), std::max(LineHeight(), b.Height() - LineHeight()));
    }
    if (BScrollBar* bar = ScrollBar(B_HORIZONTAL)) {
        float total = fTextRect.left + _Layout().Width() + std::max(0.0f, b.Width() - fTextRect.right);
        float extra = std::max(0.0f, total - b.Width() - 1);
        bar->SetRange(0, extra);
        bar->SetProportion(total > 0 ? std::min(1.0f, (b.Width() + 1) / total) : 1.0f);
        bar->SetSteps(8, std::max(8.0f, b.Width() - 8));
    }
}

void BTextView::SetText(const char* text, const text_run_array* runs)
{
    SetText(text, text ? int32(strlen(text)) : 0, runs);
}

void BTextView::SetText(const char* text, int32 length, const text_run_array* runs)
{
    // The text ends at a NUL byte, as Text() will show it.
    if (!text || length < 0)
        length = 0;
    length = int32(kit::utf8::TextLength(text, size_t(length)));
    // Clears and refills through the hooks, so a subclass sees both halves of the change, while
    // _Changed runs once at the end.
    DeleteText(0, TextLength());
    if (length > 0)
        InsertText(text, length, 0, runs);
    // InsertText at 0 has pushed both offsets to the end of the new text, so they are put back to
    // the start.
    fAnchor = fCaret = 0;
    _Changed();
    if (Window())
        ScrollToOffset(0);
}

void BTextView::GetText(int32 offset, int32 length, char* buffer) const
{
    if (!buffer)
        return;
    offset = std::clamp(offset, int32(0), TextLength());
    // The buffer needs room for the clamped length plus the NUL. For a 10-byte text, offset 8 and
    // length 5 copy 2 bytes and then the terminator.
    length = std::clamp(length, int32(0), TextLength() - offset);
    memcpy(buffer, fText.data() + offset, size_t(length));
    buffer[length] = '\0';
}

// Returns 0 outside the text, so a caller can look one byte past the end without a check of its
// own.
uint8 BTextView::ByteAt(int32 offset) const
{
    if (offset < 0 || offset >= TextLength())
        return 0;
    return uint8(fText[size_t(offset)]);
}

void BTextView::Insert(const char* text, const text_run_array* runs)
{
    // Inserting at the selection's start shifts both of its ends, so the same text stays selected:
    // 4 to 6 becomes 6 to 8 after two bytes. With no selection the caret lands after the
    // insertion.
    Insert(fCaret < fAnchor ? fCaret : fAnchor, text, text ? int32(strlen(text)) : 0, runs);
}

void BTextView::Insert(const char* text, int32 length, const text_run_array* runs)
{
    Insert(fCaret < fAnchor ? fCaret : fAnchor, text, length, runs);
}

void BTextView::Insert(int32 offset, const char* text, int32 length, const text_run_array* runs)
{
    if (!text || length <= 0)
        return;
    length = int32(kit::utf8::TextLength(text, size_t(length)));
    // Floored at zero because it is cast to size_t below, where a negative value would turn into a
    // huge one.
    int32 room = std::max(int32(0), fMaxBytes - TextLength());
    if (length > room) // what does not fit is cut between characters
        length = int32(textview::CharStartAtOrBefore(std::string_view(text, size_t(length)), size_t(room)));
    // Nothing may be left after the cut, for instance when one byte of room remains and the first
    // character takes two.
    if (length <= 0)
        return;
    // Insert between characters, never inside one.
    offset = int32(textview::CharStartAtOrBefore(fText, size_t(_Clamp(offset))));
    InsertText(text, length, offset, runs);
    _Changed();
}

void BTextView::Delete() { Delete(std::min(fAnchor, fCaret), std::max(fAnchor, fCaret)); }

void BTextView::Delete(int32 start, int32 finish)
{
    // Whole characters only: a start inside one moves to its start, a finish inside one to its end.
    start = int32(textview::CharStartAtOrBefore(fText, size_t(_Clamp(start))));
    finish = _Clamp(finish);
    // In a text of a one-byte, a two-byte and another one-byte character, a finish of 2 lies
    // inside the second one. Its start, 1, is below 2, so finish moves on to 3 and the character
    // goes as a whole.
    if (int32 inside = int32(textview::CharStartAtOrBefore(fText, size_t(finish))); inside < finish)
        finish = int32(textview::NextChar(fText, size_t(inside)));
    if (start >= finish)
        return;
    DeleteText(start, finish);
    _Changed();
}

// Callers cast the result to size_t, so it must not be negative; the end of the text is a valid
// offset.
int32 BTextView::_Clamp(int32 offset) const { return std::clamp(offset, int32(0), TextLength()); }

// ---- selection

void BTextView::_SetSelection(int32 anchor, int32 caret)
{
    // Both ends are moved back to character starts before the comparison, so a request that lands
    // on the current selection costs no redraw. This neither scrolls nor touches fGoalX.
    anchor = int32(textview::CharStartAtOrBefore(fText, size_t(_Clamp(anchor))));
    caret = int32(textview::CharStartAtOrBefore(fText, size_t(_Clamp(caret))));
    if (anchor == fAnchor && caret == fCaret)
        return;
    fAnchor = anchor;
    fCaret = caret;
    _ResetCaret();
    Invalidate();
}

void BTextView::Select(int32 start, int32 finish)
{
    // Ordering the ends puts the caret at the later one, whichever way round the caller gave them.
    if (start > finish)
        std::swap(start, finish);
    _SetSelection(start, finish);
}

void BTextView::SelectAll() { Select(0, TextLength()); }

void BTextView::GetSelection(int32* start, int32* finish) const
{
    if (start)
        *start = std::min(fAnchor, fCaret);
    if (finish)
        *finish = std::max(fAnchor, fCaret);
}

void BTextView::_MoveCaret(int32 offset, bool extend)
{
    // Extending keeps the anchor and moves just the caret; otherwise both go to offset and the
    // selection collapses.
    _SetSelection(extend ? fAnchor : offset, offset);
    ScrollToOffset(fCaret);
}

void BTextView::_ReplaceSelection(const char* text, int32 length)
{
    if (!fEditable)
        return;
    int32 start = std::min(fAnchor, fCaret);
    int32 end = std::max(fAnchor, fCaret);
    // The selected bytes are about to go, so they count as room: with a limit of 10, a full text
    // and 3 bytes selected, 3 bytes may come in.
    int32 room = fMaxBytes - (TextLength() - (end - start));
    if (length > room) {
        // Cut what does not fit at a character boundary.
        std::string_view piece(text, size_t(std::max(room, int32(0))));
        length = int32(textview::CharStartAtOrBefore(std::string_view(text, size_t(length)), piece.size()));
    }
    // Deletion goes first, so that start is still the right place to insert. The hooks are called
    // directly rather than through Delete and Insert, which would each lay out the text again.
    if (end > start)
        DeleteText(start, end);
    if (length > 0)
        InsertText(text, length, start, nullptr);
    fAnchor = fCaret = start + std::max(length, int32(0));
    _Changed();
    ScrollToOffset(fCaret);
}

// ---- clipboard

void BTextView::Copy(BClipboard* clipboard)
{
    // Hidden text never leaves the view.
    if (!clipboard || fHidden || fAnchor == fCaret)
        return;
    // The anchor may lie after the caret, so the ordered pair is needed for substr.
    int32 start, end;
    GetSelection(&start, &end);
    clipboard->SetText(fText.substr(size_t(start), size_t(end - start)));
}

void BTextView::Cut(BClipboard* clipboard)
{
    // Copy's conditions are repeated here because Copy returns silently; without them hidden text
    // would be deleted without reaching the clipboard.
    if (!clipboard || fHidden || !fEditable || fAnchor == fCaret)
        return;
    Copy(clipboard);
    _ReplaceSelection("", 0);
}

void BTextView::Paste(BClipboard* clipboard)
{
    if (!clipboard || !fEditable)
        return;
    std::string text = clipboard->Text();
    // The length stops at a NUL byte, as in SetText. _ReplaceSelection then applies the byte
    // limit.
    _ReplaceSelection(text.data(), int32(kit::utf8::TextLength(text.data(), text.size())));
}

void BTextView::_PublishSelection(int32 oldAnchor, int32 oldCaret)
{
    // An empty or unchanged selection leaves the primary selection as it was, so moving the caret
    // does not wipe what was selected earlier.
    if (fHidden || fAnchor == fCaret || (fAnchor == oldAnchor && fCaret == oldCaret))
        return;
    Copy(be_primary_selection);
}

void BTextView::Clear()
{
    if (fEditable && fAnchor != fCaret)
        _ReplaceSelection("", 0);
}

// ---- settings

void BTextView::SetTextRect(BRect rect)
{
    fTextRect = rect;
    _Layout().SetWidth(fTextRect.Width() + 1, fWrap);
    _Changed();
}

void BTextView::SetAlignment(alignment flag)
{
    fAlign = flag;
    _Layout().SetAlignment(flag);
    _Changed();
}

void BTextView::SetWordWrap(bool wrap)
{
    fWrap = wrap;
    _Layout().SetWidth(fTextRect.Width() + 1, fWrap);
    _Changed();
}

void BTextView::SetMaxBytes(int32 max)
{
    fMaxBytes = std::max(max, int32(0));
    if (TextLength() > fMaxBytes) {
        // A limit that falls inside a character drops that character: with a limit of 4 and a
        // two-byte character at bytes 3 and 4, the text is cut at 3.
        int32 cut = int32(textview::CharStartAtOrBefore(fText, size_t(fMaxBytes)));
        DeleteText(cut, TextLength());
        _Changed();
    }
}

void BTextView::MakeEditable(bool editable)
{
    fEditable = editable;
    Invalidate();
}

void BTextView::MakeSelectable(bool selectable)
{
    fSelectable = selectable;
    // Collapses the selection onto the caret, which stays where it is.
    if (!selectable)
        _SetSelection(fCaret, fCaret);
    Invalidate();
}

void BTextView::HideTyping(bool enabled)
{
    fHidden = enabled;
    // The placeholders have widths of their own, so switching needs a new layout and not just a
    // redraw.
    _Layout().SetHidden(enabled);
    _Changed();
}

void BTextView::SetFont(const BFont* font, uint32 mask)
{
    BView::SetFont(font, mask);
    if (!fLayout)
        return;
    BFont current;
    // The mask may have changed only part of the font, so the combined result is read back for the
    // layout.
    GetFont(&current);
    _Layout().SetFont(current);
    _Changed();
}

void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
    if (font)
        SetFont(font, mode);
    if (color) {
        // The high colour is the text colour: Draw reads it for the glyphs. It does not affect the
        // layout, so a redraw is enough.
        SetHighColor(*color);
        Invalidate();
    }
}

// ---- geometry

int32 BTextView::OffsetAt(BPoint point) const
{
    // The inverse of PointAt: view coordinates become layout coordinates by subtracting the text
    // rectangle's corner.
    return _Layout().OffsetAt(point.x - fTextRect.left, point.y - fTextRect.top);
}

BPoint BTextView::PointAt(int32 offset, float* height) const
{
    float x, top, h;
    _Layout().PointAt(_Clamp(offset), &x, &top, &h);
    if (height)
        *height = h;
    return BPoint(fTextRect.left + x, fTextRect.top + top);
}

float BTextView::LineHeight(int32) const { return _Layout().LineHeight(); }

// Counts newline characters, not wrapped rows: an empty text has one line, and a trailing newline
// adds one.
int32 BTextView::CountLines() const { return int32(std::count(fText.begin(), fText.end(), '\n')) + 1; }

float BTextView::TextHeight(int32 startLine, int32 endLine) const
{
    if (endLine < startLine)
        return 0;
    return (endLine - startLine + 1) * LineHeight();
}

void BTextView::ScrollToOffset(int32 offset)
{
    if (!Window())
        return;
    float h;
    BPoint p = PointAt(offset, &h);
    BRect b = Bounds();
    float x = b.left;
    float y = b.top;
    // Keep a few pixels of the text beside the caret in view when scrolling sideways.
    float margin = std::min(b.Width() / 4, 24.0f);
    // With the left edge at 0, Width() 200 and a margin of 24, a caret at 230 scrolls to 230 - 200
    // + 24 = 54, leaving it 24 pixels inside the right edge.
    if (p.x < b.left + 1)
        x = p.x - margin;
    else if (p.x > b.right - 1)
        x = p.x - b.Width() + margin;
    // A caret above the view is brought to the top edge and one below it to the bottom edge, so
    // the view moves no further than needed.
    if (p.y < b.top)
        y = p.y;
    else if (p.y + h - 1 > b.bottom)
        y = p.y + h - 1 - b.Height();
    // Never leave empty space at the end of a single line once it fits again.
    float textRight = fTextRect.left + _Layout().Width() + (b.Width() - fTextRect.right) + 2;
    // If the text ends at 162 in a view 200 wide, an x of 30 would show blank space past the end,
    // so x drops to max(0, 162 - 200) = 0.
    if (x > 0 && textRight - x < b.Width())
        x = std::max(0.0f, textRight - b.Width());
    x = std::max(0.0f, std::floor(x));
    y = std::max(0.0f, std::floor(y));
    if (x != b.left || y != b.top)
        ScrollTo(BPoint(x, y));
}

void BTextView::ScrollToSelection() { ScrollToOffset(fCaret); }

void BTextView::FrameResized(float width, float height)
{
    // The text rectangle is not tied to the frame, so the wrapping stays as it is and just the
    // scroll ranges are recomputed.
    _UpdateScrollBars();
    Invalidate();
    BView::FrameResized(width, height);
}

void BTextView::TargetedByScrollView(BScrollView* scrollView)
{
    BView::TargetedByScrollView(scrollView);
    _UpdateScrollBars();
}

void BTextView::GetPreferredSize(float* width, float* height)
{
    if (width)
        *width = Bounds().Width();
    if (height)
        *height = fTextRect.top + _Layout().Height() + (Bounds().Height() - fTextRect.bottom);
}

// ---- drawing

void BTextView::Draw(BRect updateRect)
{
    // The order matters: the selection is filled first, the text goes over it, then the caret and
    // the focus mark.
    cairo_t* cr = _Context();
    if (!cr)
        return;
    // Kept because HighColor is borrowed below for the selection and the focus mark and has to be
    // the text colour again afterwards.
    rgb_color high = HighColor();
    BRect visible = Bounds() & updateRect;
    if (!visible.IsValid())
        visible = Bounds();

    if (fAnchor != fCaret) {
        std::vector<BRect> rects;
        int32 start, end;
        GetSelection(&start, &end);
        _Layout().SelectionRects(start, end, &rects);
        SetHighColor(look::kSelection);
        for (BRect r : rects)
            FillRect(r.OffsetByCopy(fTextRect.left, fTextRect.top));
        SetHighColor(high);
    }

    // The visible area is moved into layout coordinates, the opposite shift to the one used for
    // the selection rectangles.
    _Layout().Draw(cr, fTextRect.left, fTextRect.top, visible.OffsetByCopy(-fTextRect.left, -fTextRect.top),
                   look::Opaque(high));

    if (IsFocus() && fEditable && fAnchor == fCaret && fCaretOn) {
        float h;
        BPoint p = PointAt(fCaret, &h);
        StrokeLine(BPoint(std::floor(p.x), p.y), BPoint(std::floor(p.x), p.y + h - 1));
    }
    // A text view on its own marks the focus along its edge; in a scroll view the border is lit
    // instead, and a text control draws the mark around its field.
    if (IsFocus() && Window() != nullptr && Window()->IsActive() && dynamic_cast<BScrollView*>(Parent()) == nullptr &&
        dynamic_cast<BTextControl*>(Parent()) == nullptr) {
        SetHighColor(look::kFocus);
        StrokeRect(Bounds());
        SetHighColor(high);
    }
}

// Lights the caret at once after an edit or a move, rather than leaving it dark until the next
// Pulse. If it is already lit, no redraw is requested.
void BTextView::_ResetCaret()
{
    if (!fCaretOn) {
        fCaretOn = true;
        Invalidate();
    }
}

void BTextView::Pulse()
{
    if (IsFocus() && fEditable && fAnchor == fCaret) {
        fCaretOn = !fCaretOn;
        float h;
        BPoint p = PointAt(fCaret, &h);
        // A narrow strip around the caret is enough, which saves redrawing the whole text at each
        // blink.
        Invalidate(BRect(std::floor(p.x) - 1, p.y, std::floor(p.x) + 1, p.y + h));
    }
    BView::Pulse();
}

void BTextView::MakeFocus(bool focus)
{
    BView::MakeFocus(focus);
    // Runs after the base call, so IsFocus() reports the new state to the scroll view's border.
    if (auto* scroll = dynamic_cast<BScrollView*>(Parent()))
        scroll->SetBorderHighlighted(IsFocus());
    fCaretOn = true;
    Invalidate();
}

void BTextView::WindowActivated(bool active)
{
    Invalidate();
    BView::WindowActivated(active);
}

// ---- mouse

uint32 BTextView::_Modifiers() const
{
    // The event's own modifiers are preferred, as they belong to the moment of the key or click;
    // modifiers() reports the state at the time of the call.
    if (Window()) {
        if (BMessage* message = Window()->CurrentMessage()) {
            int32 mods = 0;
            if (message->FindInt32("modifiers", &mods) == B_OK)
                return uint32(mods);
        }
    }
    return modifiers();
}

void BTextView::MouseDown(BPoint where)
{
    if (!fEditable && !fSelectable)
        return;
    if (!IsFocus())
        MakeFocus(true);

    // If the message has no buttons field this stays 0 and the press is handled as an ordinary
    // click.
    int32 buttons = 0;
    if (Window() && Window()->CurrentMessage())
        Window()->CurrentMessage()->FindInt32("buttons", &buttons);
    if ((buttons & B_TERTIARY_MOUSE_BUTTON) != 0 && (buttons & B_PRIMARY_MOUSE_BUTTON) == 0) {
        // The middle button pastes the primary selection where it is pressed.
        if (fEditable) {
            const int32 offset = OffsetAt(where);
            // The caret moves first so that the paste lands at the pointer. fTracking stays false,
            // so the release does not publish a selection.
            _SetSelection(offset, offset);
            Paste(be_primary_selection);
        }
        return;
    }

    int32 clicks = 0;
    if (Window() && Window()->CurrentMessage())
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);
    bigtime_t now = system_time();
    // Without a click count from the message, a second press counts as a double click if it comes
    // within half a second and under 4 pixels away on both axes: from (10, 10) to (12, 13) does,
    // to (14, 10) does not.
    if (clicks <= 0) {
        bool near = std::fabs(where.x - fLastClickPoint.x) < 4 && std::fabs(where.y - fLastClickPoint.y) < 4;
        clicks = (now - fLastClick < kDoubleClickTime && near) ? 2 : 1;
    }
    fLastClick = now;
    fLastClickPoint = where;

    int32 offset = OffsetAt(where);
    fGoalX = -1;
    fWordTracking = false;
    // Editable but not selectable text still gets its caret placed, but no drag starts.
    if (!fSelectable) {
        _SetSelection(offset, offset);
        return;
    }
    if (clicks >= 2) {
        size_t s, e;
        textview::WordAround(fText, size_t(offset), &s, &e);
        // The word first hit is remembered, so that a drag can extend by words and keep this one
        // selected.
        fWordStart = int32(s);
        fWordEnd = int32(e);
        fWordTracking = true;
        _SetSelection(fWordStart, fWordEnd);
    } else if (_Modifiers() & B_SHIFT_KEY) {
        _SetSelection(fAnchor, offset);
    } else {
        _SetSelection(offset, offset);
    }
    fTracking = true;
    // Asks for pointer events outside the view too, so a drag that leaves it goes on and its
    // release still ends the tracking.
    SetMouseEventMask(B_POINTER_EVENTS);
}

void BTextView::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!fTracking)
        return;
    int32 offset = OffsetAt(where);
    if (fWordTracking) {
        size_t s, e;
        textview::WordAround(fText, size_t(offset), &s, &e);
        // The anchor switches sides to keep the first word selected. With that word at 4 to 8,
        // dragging back into a word at 0 to 3 selects from 8 to 0; dragging on into one at 10 to
        // 14 selects from 4 to 14. The max keeps the end from falling below 8.
        if (offset < fWordStart)
            _SetSelection(fWordEnd, int32(s));
        else
            _SetSelection(fWordStart, std::max(int32(e), fWordEnd));
    } else {
        _SetSelection(fAnchor, offset);
    }
    ScrollToOffset(fCaret);
}

void BTextView::MouseUp(BPoint where)
{
    if (fTracking) {
        // Handles the release point as a last move, so the selection ends there even if no move
        // event reported it.
        MouseMoved(where, B_INSIDE_VIEW, nullptr);
        // Real offsets are not negative, so -1 makes the selection count as new and it is
        // published unless empty or hidden.
        _PublishSelection(-1, -1);
    }
    fTracking = false;
    fWordTracking = false;
}

// ---- keys

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes <= 0)
        return;
    // Taken before the key is handled, so that just a key which changed the selection publishes
    // it. Backspace selects a character for a moment, but has deleted it by the time of the
    // comparison.
    const int32 oldAnchor = fAnchor, oldCaret = fCaret;
    _KeyDown(bytes, numBytes);
    _PublishSelection(oldAnchor, oldCaret);
}

void BTextView::_KeyDown(const char* bytes, int32 numBytes)
{
    uint32 mods = _Modifiers();
    bool shift = mods & B_SHIFT_KEY;
    bool command = mods & B_COMMAND_KEY;
    int32 start, end;
    GetSelection(&start, &end);
    uint8 key = uint8(bytes[0]);

    // Command letters are dealt with before the switch, so they are not typed into the text;
    // tolower makes Shift irrelevant, and letters without a case go to the base class.
    if (command && numBytes == 1 && std::isalpha(key)) {
        switch (std::tolower(key)) {
        case 'a': SelectAll(); return;
        case 'c': Copy(be_clipboard); return;
        case 'x': Cut(be_clipboard); return;
        case 'v': Paste(be_clipboard); return;
        default: BView::KeyDown(bytes, numBytes); return;
        }
    }

    auto wordLeft = [&](int32 from) { return int32(kit::utf8::WordStartBefore(fText, size_t(from))); };
    auto wordRight = [&](int32 from) { return int32(kit::utf8::WordEndAfter(fText, size_t(from))); };
    auto vertical = [&](float dy) {
        float h;
        BPoint p = PointAt(fCaret, &h);
        // The column is taken at the first vertical move and kept for the following ones: from x
        // 120 through a line ending at 60, the caret returns to about 120 on the next long line.
        // Other moves reset it.
        if (fGoalX < 0)
            fGoalX = p.x;
        float goal = fGoalX;
        // Aims one pixel row beyond the current line. With its top at 40 and a height of 16, a dy
        // of -1 gives 39, in the line above, and 1 gives 56, the first row below.
        float y = dy < 0 ? p.y + dy : p.y + h + dy - 1;
        int32 target;
        // Moving up past the top of the text goes to its very start.
        if (y < fTextRect.top)
            target = dy < 0 ? 0 : fCaret;
        else
            target = OffsetAt(BPoint(goal, y));
        _MoveCaret(target, shift);
        fGoalX = goal;
    };

    // In this switch, return means the key was used, while break hands it to the base class at the
    // end.
    switch (key) {
    case B_LEFT_ARROW:
        if (!fSelectable && !fEditable)
            break;
        // Without Shift, an arrow first collapses a selection to the side it points to, instead of
        // moving on from the caret.
        if (!shift && start != end)
            _MoveCaret(start, false);
        else
            _MoveCaret(command ? wordLeft(fCaret) : int32(textview::PrevChar(fText, size_t(fCaret))), shift);
        fGoalX = -1;
        return;
    case B_RIGHT_ARROW:
        if (!fSelectable && !fEditable)
            break;
        if (!shift && start != end)
            _MoveCaret(end, false);
        else
            _MoveCaret(command ? wordRight(fCaret) : int32(textview::NextChar(fText, size_t(fCaret))), shift);
        fGoalX = -1;
        return;
    case B_UP_ARROW: vertical(-1); return;
    case B_DOWN_ARROW: vertical(1); return;
    case B_PAGE_UP: vertical(-std::max(LineHeight(), Bounds().Height() - LineHeight())); return;
    case B_PAGE_DOWN: vertical(std::max(LineHeight(), Bounds().Height() - LineHeight())); return;
    case B_HOME: {
        int32 s, e;
        _Layout().LineRange(fCaret, &s, &e);
        _MoveCaret(command ? 0 : s, shift);
        fGoalX = -1;
        return;
    }
    case B_END: {
        int32 s, e;
        _Layout().LineRange(fCaret, &s, &e);
        _MoveCaret(command ? TextLength() : e, shift);
        fGoalX = -1;
        return;
    }
    case B_BACKSPACE:
        if (!fEditable)
            break;
        // Selects the character before the caret so that one path does the deleting. At the start
        // of the text nothing gets selected and the key has no effect.
        if (start == end && start > 0)
            _SetSelection(int32(textview::PrevChar(fText, size_t(start))), start);
        if (fAnchor != fCaret)
            _ReplaceSelection("", 0);
        return;
    case B_DELETE:
        if (!fEditable)
            break;
        if (start == end && end < TextLength())
            _SetSelection(start, int32(textview::NextChar(fText, size_t(start))));
        if (fAnchor != fCaret)
            _ReplaceSelection("", 0);
        return;
    case B_ENTER:
        if (!fEditable)
            break;
        _ReplaceSelection("\n", 1);
        return;
    case B_TAB:
    case B_ESCAPE:
    case B_INSERT:
    case B_FUNCTION_KEY: break;
    default:
        // Bytes from 0x20 up include the lead bytes of multi-byte UTF-8 characters, so the whole
        // sequence in bytes is inserted at once.
        if (key >= 0x20 && fEditable) {
            _ReplaceSelection(bytes, numBytes);
            return;
        }
        break;
    }
    BView::KeyDown(bytes, numBytes);
}

void BTextView::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case B_CUT: Cut(be_clipboard); break;
    case B_COPY: Copy(be_clipboard); break;
    case B_PASTE: Paste(be_clipboard); break;
    case B_SELECT_ALL: SelectAll(); break;
    case B_MOUSE_WHEEL_CHANGED:
        // With scroll bars the scroll view turns the wheel into scrolling; without,
        // the text view scrolls itself within its text.
        if (!ScrollBar(B_VERTICAL) && !ScrollBar(B_HORIZONTAL)) {
            // Stays 0 if the message has no such field, and then the view does not move.
            float dy = 0;
            message->FindFloat("be:wheel_delta_y", &dy);
            BRect b = Bounds();
            // A text rectangle reaching past the bounds (the view shrank) leaves no margin, never less.
            float total = fTextRect.top + _Layout().Height() + std::max(0.0f, b.Height() - fTextRect.bottom);
            // One wheel unit is three lines. With a line height of 16, a top of 80 and a limit of
            // 110, a step down asks for 128 and stops at 110.
            float top = std::clamp(b.top + dy * 3 * LineHeight(), 0.0f, std::max(0.0f, total - b.Height() - 1));
            if (top != b.top)
                ScrollTo(BPoint(b.left, std::floor(top)));
            break;
        }
        BView::MessageReceived(message);
        break;
    default: BView::MessageReceived(message);
    }
}
