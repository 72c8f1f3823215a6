/*
 * Paints the column titles and turns mouse input on them into a sort or a change of width.
 * MouseDown chooses between the two by setting fResizing or fPressed, MouseMoved follows whichever
 * is set, and MouseUp clears it. Column positions, widths and the sort state are read from the
 * list on each call rather than kept here. DisplayedTitle and TitleFitWidth reserve the same room
 * for padding and sort mark, so they have to change together.
 */
#include "CLVHeaderView.h"

#include "CLVColumn.h"
#include "ColumnListView.h"

#include <AppDefs.h>
#include <Message.h>
#include <Region.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kEdgeReach = 3; // pixels either side of a column edge that grab it
constexpr float kPadding = 4;   // title inset
constexpr float kMarkWidth = 7; // sort triangle
constexpr rgb_color kShadow = {152, 152, 152, 255};
constexpr rgb_color kSeparator = {112, 112, 112, 255};
constexpr rgb_color kPressedFill = {184, 184, 184, 255};
constexpr rgb_color kText = {0, 0, 0, 255};
constexpr rgb_color kMark = {64, 64, 64, 255};

} // namespace

CLVHeaderView::CLVHeaderView(BRect frame, ColumnListView* list, const BFont* labelFont)
    : BView(frame, "_CLVHeader_", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS), fList(list)
{
    SetViewColor(B_PANEL_GREY);
    SetFont(labelFont != nullptr ? labelFont : be_plain_font);
}

CLVHeaderView::~CLVHeaderView() = default;

int32 CLVHeaderView::ResizeEdgeAt(float x) const
{
    // The nearest edge wins; at equal distance the left column's (its edge is the one drawn).
    int32 best = -1;
    float bestDistance = kEdgeReach + 1;
    for (int32 i = 0; i < fList->CountColumns(); ++i) {
        const float edge = fList->ColumnLeft(i) + fList->ColumnAt(i)->Width() - 1;
        const float distance = fabsf(x - edge);
        // The strict comparison settles ties for the left column. With widths 100 and 4 the edges
        // are at 99 and 103, so x = 101 is 2 from both and column 0 stays.
        if (distance <= kEdgeReach && distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int32 CLVHeaderView::ColumnAt(float x) const
{
    for (int32 i = 0; i < fList->CountColumns(); ++i) {
        const float left = fList->ColumnLeft(i);
        // Half-open range: with a first column 100 wide, 99.5 is still column 0 and 100 is column
        // 1.
        if (x >= left && x < left + fList->ColumnAt(i)->Width())
            return i;
    }
    return -1;
}

void CLVHeaderView::Draw(BRect updateRect)
{
    BRect bounds = Bounds();
    font_height fh;
    GetFontHeight(&fh);
    // Centres the text line: 20 pixels of height with ascent 10 and descent 4 give (20 - 14) / 2 +
    // 10 = 13.
    const float baseline = floorf(bounds.top + (bounds.Height() + 1 - (fh.ascent + fh.descent)) / 2 + fh.ascent);

    float end = bounds.left;
    for (int32 i = 0; i < fList->CountColumns(); ++i) {
        CLVColumn* column = fList->ColumnAt(i);
        const float left = fList->ColumnLeft(i);
        BRect cell(left, bounds.top, left + column->Width() - 1, bounds.bottom);
        // Set before the skip below, so the filler after the loop starts right of the last column
        // even when no cell needed drawing.
        end = cell.right + 1;
        if (!cell.Intersects(updateRect))
            continue;
        const bool pressed = i == fPressed && fPressedInside;
        SetHighColor(pressed ? kPressedFill : B_PANEL_GREY);
        FillRect(cell);
        // Bevel: light top-left, shadow bottom, a dark separator on the right.
        SetHighColor(pressed ? kShadow : B_WHITE_COLOR);
        StrokeLine(cell.LeftTop(), BPoint(cell.right - 1, cell.top));
        StrokeLine(cell.LeftTop(), BPoint(cell.left, cell.bottom - 1));
        SetHighColor(kShadow);
        StrokeLine(BPoint(cell.left, cell.bottom), cell.RightBottom());
        SetHighColor(kSeparator);
        StrokeLine(cell.RightTop(), cell.RightBottom());

        const bool sorted = fList->SortKey() == i;
        const std::string title = DisplayedTitle(i);
        // The clip must end with this cell, or the next one would be clipped to it too. Its one
        // pixel inset keeps a long title off the bevel.
        PushState();
        BRegion clip(cell.InsetByCopy(1, 1));
        ConstrainClippingRegion(&clip);
        SetHighColor(kText);
        SetLowColor(pressed ? kPressedFill : B_PANEL_GREY);
        DrawString(title.c_str(), BPoint(cell.left + kPadding, baseline));
        // BRect::Width() is one less than the pixels covered, so a column needs at least 17 pixels
        // to show the mark.
        if (sorted && cell.Width() > kMarkWidth + 2 * kPadding) {
            // Up for ascending, down for descending.
            const float x = cell.right - kPadding - kMarkWidth;
            const float midY = floorf((cell.top + cell.bottom) / 2);
            SetHighColor(kMark);
            if (fList->SortDescending())
                FillTriangle(BPoint(x, midY - 2), BPoint(x + kMarkWidth, midY - 2),
                             BPoint(x + kMarkWidth / 2, midY + 2));
            else
                FillTriangle(BPoint(x, midY + 2), BPoint(x + kMarkWidth, midY + 2),
                             BPoint(x + kMarkWidth / 2, midY - 2));
        }
        PopState();
    }
    // Empty header beyond the last column.
    if (end <= bounds.right) {
        BRect rest(end, bounds.top, bounds.right, bounds.bottom);
        SetHighColor(B_PANEL_GREY);
        FillRect(rest);
        SetHighColor(B_WHITE_COLOR);
        StrokeLine(rest.LeftTop(), rest.RightTop());
        SetHighColor(kShadow);
        StrokeLine(rest.LeftBottom(), rest.RightBottom());
    }
}

std::string CLVHeaderView::DisplayedTitle(int32 index) const
{
    CLVColumn* column = fList->ColumnAt(index);
    if (column == nullptr)
        return std::string();
    std::string title = column->GetLabel();
    if ((column->Flags() & CLV_HEADER_TRUNCATE) == 0)
        return title;
    const bool sorted = fList->SortKey() == index;
    // A column 100 wide leaves 92 for its title, or 81 when it also holds the sort mark.
    const float room = column->Width() - 2 * kPadding - (sorted ? kMarkWidth + kPadding : 0);
    if (StringWidth(title.c_str()) > room) {
        BFont font;
        GetFont(&font);
        // Room is negative in a very narrow column: a width of 6 gives -2.
        font.TruncateString(&title, B_TRUNCATE_END, std::max(room, 0.0f));
    }
    return title;
}

bool CLVHeaderView::GetToolTipAt(BPoint where, std::string* text)
{
    const int32 column = ColumnAt(where.x);
    // Only a title shortened by DisplayedTitle differs from its label; one merely clipped by the
    // column edge compares equal and gets no tooltip.
    if (column < 0 || DisplayedTitle(column) == fList->ColumnAt(column)->GetLabel())
        return false;
    *text = fList->ColumnAt(column)->GetLabel();
    return true;
}

float CLVHeaderView::TitleFitWidth(int32 index) const
{
    CLVColumn* column = fList->ColumnAt(index);
    if (column == nullptr)
        return 0;
    const bool sorted = fList->SortKey() == index;
    // Rounded up so that DisplayedTitle finds enough room at this width: a title of 50.3 gives 51
    // + 8 = 59, or 70 with the mark.
    return ceilf(StringWidth(column->GetLabel())) + 2 * kPadding + (sorted ? kMarkWidth + kPadding : 0);
}

void CLVHeaderView::MouseDown(BPoint where)
{
    // Edges are tried before columns, so a press within reach of an edge never starts a sort
    // click.
    fResizing = ResizeEdgeAt(where.x);
    int32 clicks = 1;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);
    if (fResizing >= 0 && clicks >= 2) {
        // A double click on the edge fits the column to what it shows.
        const int32 column = fResizing;
        // Cleared first because the start position and width are not set on this path, and a later
        // move would resize from old values.
        fResizing = -1;
        fList->FitColumn(column);
        return;
    }
    if (fResizing >= 0) {
        // In window coordinates: the header may scroll while a column shrinks.
        fResizeStartX = ConvertToWindow(where).x;
        fResizeStartWidth = fList->ColumnAt(fResizing)->Width();
    } else {
        fPressed = ColumnAt(where.x);
        fPressedInside = fPressed >= 0;
        if (fPressed >= 0)
            Invalidate();
    }
    // Keeps pointer events coming while the button is held, even outside the header, so the
    // release still reaches MouseUp.
    SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void CLVHeaderView::MouseMoved(BPoint where, uint32 /*transit*/, const BMessage* /*dragMessage*/)
{
    if (fResizing >= 0) {
        CLVColumn* column = fList->ColumnAt(fResizing);
        // The column's left edge stays put, so the pointer's travel is the change of width.
        const float travel = ConvertToWindow(where).x - fResizeStartX;
        // Measured from the start of the drag, not the last move, so nothing drifts while the
        // minimum holds. From width 80, a travel of -30 asks for 50; a minimum of 60 gives 60.
        column->SetWidth(std::max(column->MinWidth(), roundf(fResizeStartWidth + travel)));
        return;
    }
    if (fPressed >= 0) {
        // ColumnAt looks at x alone; the bounds test catches a pointer that left above or below.
        const bool inside = Bounds().Contains(where) && ColumnAt(where.x) == fPressed;
        if (inside != fPressedInside) {
            fPressedInside = inside;
            Invalidate();
        }
    }
}

void CLVHeaderView::MouseUp(BPoint where)
{
    if (fResizing >= 0) {
        fResizing = -1;
        return;
    }
    const int32 pressed = fPressed;
    // Cleared before the early returns, so no path leaves a press behind. fPressedInside may stay
    // true, but Draw matches no column against -1.
    fPressed = -1;
    if (pressed < 0)
        return;
    Invalidate();
    if (!Bounds().Contains(where) || ColumnAt(where.x) != pressed)
        return;
    CLVColumn* column = fList->ColumnAt(pressed);
    // A column that fails this test still shows the press but leaves the sort order and its mark
    // alone.
    if (column != nullptr && (column->Flags() & CLV_SORT_KEYABLE) != 0 && fList->SortFunction() != nullptr)
        fList->ToggleSortKey(pressed);
}

void CLVHeaderView::MessageReceived(BMessage* message)
{
    // The wheel over the header scrolls the rows.
    if (message->what == B_MOUSE_WHEEL_CHANGED) {
        fList->MessageReceived(message);
        return;
    }
    BView::MessageReceived(message);
}
