/*
 * Lays out a list with its header strip above and scroll bars beside it, and paints the corner
 * square. The constructor reserves the header's height through the base class, then places the
 * header by the list's resulting frame. Draw repeats the constructor's corner condition, so the
 * square it fills is the one freed there.
 */
#include "CLVContainerView.h"

#include "CLVHeaderView.h"
#include "ColumnListView.h"

#include <ScrollBar.h>

#include <cmath>

// The text height is rounded up before 6 is added: 12.5 gives 13, then 19. A null font means
// be_plain_font.
float CLVContainerView::HeaderHeight(const BFont* labelFont)
{
    font_height fh;
    (labelFont != nullptr ? labelFont : be_plain_font)->GetHeight(&fh);
    return ceilf(fh.ascent + fh.descent + fh.leading) + 6;
}

CLVContainerView::CLVContainerView(ColumnListView* list, CLVHeaderView* header, BRect area, uint32 resizingMode,
                                   bool horizontal, bool vertical, bool scrollViewCorner, border_style border)
    : BScrollView(list->Name(), list, area, header->Bounds().Height() + 1, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS,
                  horizontal, vertical, border),
      fList(list),
      fHeader(header),
      fCorner(scrollViewCorner)
{
    // The header takes the top strip of the area, as wide as the rows.
    BRect rows = list->Frame();
    // Bounds().Height() is one less than the rows of pixels covered, so the extra 1 puts the
    // header's last row directly above the list.
    fHeader->MoveTo(rows.left, rows.top - (fHeader->Bounds().Height() + 1));
    fHeader->ResizeTo(rows.Width(), fHeader->Bounds().Height());
    AddChild(fHeader, list);
    // With only the vertical bar, the corner keeps a square free at its bottom.
    if (vertical && !horizontal && fCorner) {
        if (BScrollBar* bar = ScrollBar(B_VERTICAL))
            bar->ResizeBy(0, -B_H_SCROLL_BAR_HEIGHT);
    }
}

CLVContainerView::~CLVContainerView() = default;

void CLVContainerView::Draw(BRect updateRect)
{
    BScrollView::Draw(updateRect);
    BScrollBar* vertical = ScrollBar(B_VERTICAL);
    if (fCorner && vertical != nullptr && ScrollBar(B_HORIZONTAL) == nullptr) {
        BRect bar = vertical->Frame();
        // Starts one pixel below the shortened bar and spans B_H_SCROLL_BAR_HEIGHT rows, as many
        // as the constructor took off.
        BRect corner(bar.left, bar.bottom + 1, bar.right, bar.bottom + B_H_SCROLL_BAR_HEIGHT);
        SetHighColor(B_PANEL_GREY);
        FillRect(corner);
        SetHighColor(B_WHITE_COLOR);
        StrokeLine(corner.LeftTop(), corner.RightTop());
        StrokeLine(corner.LeftTop(), corner.LeftBottom());
    }
}
