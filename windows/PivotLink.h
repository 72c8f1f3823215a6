// PivotLink: one line of blue text naming another window ("Source 10.0.0.1", "Signature 1:1000")
// that opens it (OpenPivot) when clicked, or with Enter or the space bar when it has the focus (Tab
// reaches it; the focus is underlined in the focus colour). The alert details window shows one for
// the alert's source, destination and signature. A click of the secondary button, Shift+F10 or the
// Menu key ask the window for the link's context menu (RowMenu::kLinkAsked).
#pragma once

#include <History.h>

#include <Messenger.h>
#include <StringView.h>

#include <vector>

class PivotLink : public BStringView {
public:
    PivotLink(BRect frame, const alerts::Pivot& pivot, const BMessenger& mainWindow, uint32 resizingMode);

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;
    // Unlike a plain label it takes the keyboard (Enter, space), so Tab stops at it.
    bool _TakesTabStop() const override { return true; }

    const alerts::Pivot& Pivot() const { return fPivot; }
    void Open() const;

private:
    alerts::Pivot fPivot;
    BMessenger fMain;
};

// Adds a row of links for the pivots to `parent`, from `leftTop`, each as wide as its text, and
// answers them (owned by the parent as its children).
std::vector<PivotLink*> AddPivotLinks(BView* parent, BPoint leftTop, const std::vector<alerts::Pivot>& pivots,
                                      const BMessenger& mainWindow, uint32 resizingMode);
