// BStringItem: a list row that shows one line of text. It keeps its own copy
// of the text.
#pragma once

#include <ListItem.h>

#include <string>

class BStringItem : public BListItem {
public:
    explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
    ~BStringItem() override;

    // A null text is kept as an empty one.
    virtual void SetText(const char* text);
    const char* Text() const { return fText.c_str(); }

    void DrawItem(BView* owner, BRect frame, bool complete = false) override;
    void Update(BView* owner, const BFont* font) override;

private:
    std::string fText;
    float fBaseline = 0; // from the row's top, set by Update
};
