// CLVContainerView: what a ColumnListView lives in: the column header above
// the rows, the vertical and horizontal scroll bars, the corner between them
// and the border around it all. Made by the ColumnListView constructor; the
// caller adds it to a parent view, which then owns it (and through it the list).
#pragma once

#include <ScrollView.h>

class ColumnListView;
class CLVHeaderView;

class CLVContainerView : public BScrollView {
public:
    // `area` is the list's frame with its header, in the parent's coordinates.
    CLVContainerView(ColumnListView* list, CLVHeaderView* header, BRect area, uint32 resizingMode, bool horizontal,
                     bool vertical, bool scrollViewCorner, border_style border);
    ~CLVContainerView() override;

    ColumnListView* List() const { return fList; }
    CLVHeaderView* Header() const { return fHeader; }

    // Height of the column header, taken from the top of the list's frame.
    static float HeaderHeight(const BFont* labelFont);

    void Draw(BRect updateRect) override;

private:
    ColumnListView* fList;
    CLVHeaderView* fHeader;
    bool fCorner;
};
