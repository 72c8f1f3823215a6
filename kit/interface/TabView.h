// BTabView and BTab: a row of tabs over a container, each tab showing one view. Only the selected
// tab's view is shown; the others are hidden (and so get neither drawing nor input). A click on a
// tab selects it; with the keyboard focus on the tab view, the left and right arrow keys (and Home
// and End) select the previous and next tab. The focus mark is a blue line under the selected
// tab's label, in the active window only.
//
// Drawn in the kit's look: the selected tab is raised and opens into the bevelled frame of the
// container below it; the other tabs sit two pixels lower, in the panel's shadow.
//
// AddTab puts the view into the container, at its top left and sized to it, following it as it
// resizes. The tab view owns its tabs; a tab owns its view while the view is not in a window.
#pragma once

#include <InterfaceDefs.h>
#include <View.h>

#include <memory>
#include <string>
#include <vector>

class BTabView;

class BTab {
public:
    explicit BTab(BView* contents = nullptr);
    virtual ~BTab();

    const char* Label() const { return fLabel.c_str(); }
    // Also sets the label of a tab added without one from its view's name.
    virtual void SetLabel(const char* label);
    bool IsSelected() const;
    bool IsEnabled() const { return fEnabled; }
    // A disabled tab cannot be selected by click or key; its label is grey.
    void SetEnabled(bool enabled);
    BView* View() const { return fView; }
    // Replaces the tab's view (the old one is removed from the container and deleted).
    virtual void SetView(BView* view);

private:
    friend class BTabView;
    std::string fLabel;
    BView* fView = nullptr;
    BTabView* fTabView = nullptr;
    bool fEnabled = true;
};

class BTabView : public BView {
public:
    BTabView(BRect frame, const char* name, button_width width = B_WIDTH_FROM_LABEL, uint32 resizingMode = B_FOLLOW_ALL,
             uint32 flags = B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
    ~BTabView() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;
    void WindowActivated(bool active) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

    // Adds a tab for `target` (a new BTab when `tab` is null; its label the view's name). The first
    // tab added is selected.
    virtual void AddTab(BView* target, BTab* tab = nullptr);
    // Takes the tab out (its view leaves the container) and hands it to the caller; null when there
    // is none. The selection moves to a neighbour.
    virtual BTab* RemoveTab(int32 index);
    BTab* TabAt(int32 index) const;
    int32 CountTabs() const { return int32(fTabs.size()); }
    int32 IndexOf(const BTab* tab) const;

    // Shows tab `index`'s view and hides the others; an index out of range or a disabled tab is
    // ignored. Derived views learn of every change here.
    virtual void Select(int32 index);
    int32 Selection() const { return fSelection; }

    // Where tab `index` is drawn and clicked, in the tab view's coordinates.
    BRect TabFrame(int32 index) const;
    // The view the tabs' views live in, below the tabs.
    BView* ContainerView() const { return fContainer; }
    void SetTabHeight(float height);
    float TabHeight() const { return fTabHeight; }
    void SetTabWidth(button_width width);
    button_width TabWidth() const { return fTabWidth; }

private:
    void _DrawTab(int32 index, BRect frame, bool selected);
    float _LabelWidth(int32 index) const;

    std::vector<std::unique_ptr<BTab>> fTabs;
    BView* fContainer = nullptr;
    int32 fSelection = -1;
    float fTabHeight = 20;
    button_width fTabWidth;
};
