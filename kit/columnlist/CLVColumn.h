// CLVColumn: one column of a ColumnListView: its header title, width, minimum
// width and flags. Once added with ColumnListView::AddColumn the list owns the
// column and deletes it with itself.
#pragma once

#include <SupportDefs.h>

#include <string>

class ColumnListView;

// Column flags.
enum : uint32 {
    CLV_SORT_KEYABLE = 0x001,     // a click on the header makes the column the sort key
    CLV_HEADER_TRUNCATE = 0x400,  // the header title is cut with an ellipsis to the width
    CLV_TELL_ITEMS_WIDTH = 0x800, // rows shorten their texts again when the width changes
};

class CLVColumn {
public:
    // A null label is an empty title. The width is raised to minWidth if below it.
    CLVColumn(const char* label, float width = 20.0f, uint32 flags = 0, float minWidth = 0.0f);
    virtual ~CLVColumn();

    const char* GetLabel() const { return fLabel.c_str(); }
    void SetLabel(const char* label);
    uint32 Flags() const { return fFlags; }
    float MinWidth() const { return fMinWidth; }

    float Width() const { return fWidth; }
    // Clamped to MinWidth. Tells the list (which redraws and, with
    // CLV_TELL_ITEMS_WIDTH, lets its rows shorten their texts again).
    void SetWidth(float width);

    // The width rows truncate their texts to: the current width with
    // CLV_TELL_ITEMS_WIDTH, otherwise the width the column was created with.
    float TruncationWidth() const;

    ColumnListView* Parent() const { return fParent; }

private:
    friend class ColumnListView;

    std::string fLabel;
    float fWidth;
    float fMinWidth;
    float fInitialWidth;
    uint32 fFlags;
    ColumnListView* fParent = nullptr;
};
