/*
 * Keeps a row of tabs and, of their views, shows the selected one in a shared container. Clicks,
 * keys, AddTab and RemoveTab pick a new tab through Select, which hides the old view and shows the
 * new one; fSelection is -1 while nothing is selected. A view enters the container hidden unless
 * its tab is already selected. Tab positions are not stored: TabFrame works them out from the
 * labels and the font for both drawing and clicks, so a change to either needs only Invalidate.
 */
#include "TabView.h"

#include "controls/Look.h"

#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLabelPadding = 10; // on each side of a label
constexpr float kFixedTabWidth = 100;
constexpr float kFirstTabInset = 6; // from the left edge to the first tab
constexpr float kLowered = 2;       // how much lower the unselected tabs sit

} // namespace

BTab::BTab(BView* contents) : fView(contents)
{
    if (contents != nullptr)
        fLabel = contents->Name();
}

BTab::~BTab()
{
    // A view still in the container goes with it; one taken out is the tab's.
    if (fView != nullptr && fView->Parent() == nullptr && fView->Window() == nullptr)
        delete fView;
}

void BTab::SetLabel(const char* label)
{
    fLabel = label != nullptr ? label : "";
    if (fTabView != nullptr)
        fTabView->Invalidate();
}

bool BTab::IsSelected() const
{
    return fTabView != nullptr && fTabView->Selection() >= 0 && fTabView->TabAt(fTabView->Selection()) == this;
}

void BTab::SetEnabled(bool enabled)
{
    // Disabling the selected tab leaves it selected; Select checks the flag only when a tab is
    // about to be chosen.
    fEnabled = enabled;
    if (fTabView != nullptr)
        fTabView->Invalidate();
}

void BTab::SetView(BView* view)
{
    // Without this check the view would be deleted below and then stored again.
    if (view == fView)
        return;
    const bool selected = IsSelected();
    if (fView != nullptr) {
        fView->RemoveSelf();
        delete fView;
    }
    fView = view;
    if (fTabView != nullptr && view != nullptr) {
        BView* container = fTabView->ContainerView();
        view->MoveTo(0, 0);
        view->ResizeTo(container->Bounds().Width(), container->Bounds().Height());
        view->SetResizingMode(B_FOLLOW_ALL);
        // Hidden before it is added, so it does not show over the selected view; the Show in
        // Select undoes this Hide.
        if (!selected)
            view->Hide();
        container->AddChild(view);
    }
}

BTabView::BTabView(BRect frame, const char* name, button_width width, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW), fTabWidth(width)
{
    SetViewColor(B_PANEL_GREY);
    SetLowColor(B_PANEL_GREY);
    font_height fh;
    GetFontHeight(&fh);
    fTabHeight = std::ceil(fh.ascent + fh.descent + fh.leading) + 8;
    // The container sits inside the frame's bevel, below the tabs.
    BRect inner = Bounds();
    // With a tab height of 22 in a 300 by 200 view, the container spans 2 to 297 across and 24 to
    // 197 down, which leaves two pixels on each side for the bevel that Draw paints.
    inner.top += fTabHeight + 2;
    inner.InsetBy(2, 0);
    inner.bottom -= 2;
    fContainer = new BView(inner, "container", B_FOLLOW_ALL, 0);
    fContainer->SetViewColor(B_PANEL_GREY);
    AddChild(fContainer);
}

// The tabs are destroyed before the BView base, while their views still have the container as
// parent, so ~BTab leaves those views alone.
BTabView::~BTabView() = default;

float BTabView::_LabelWidth(int32 index) const { return StringWidth(fTabs[size_t(index)]->Label()); }

BRect BTabView::TabFrame(int32 index) const
{
    if (index < 0 || index >= CountTabs())
        return BRect();
    float widest = 0;
    if (fTabWidth == B_WIDTH_FROM_WIDEST)
        for (int32 i = 0; i < CountTabs(); ++i)
            widest = std::max(widest, _LabelWidth(i));
    float left = Bounds().left + kFirstTabInset;
    float width = 0;
    // Each tab starts where the one before it ends. With B_WIDTH_FROM_LABEL, labels 30 and 45.2
    // wide give tabs of 50 and 66 pixels, at 6 to 55 and 56 to 121.
    for (int32 i = 0; i <= index; ++i) {
        switch (fTabWidth) {
        case B_WIDTH_FIXED:
        case B_WIDTH_AS_USUAL: width = kFixedTabWidth; break;
        case B_WIDTH_FROM_WIDEST: width = std::ceil(widest) + 2 * kLabelPadding; break;
        case B_WIDTH_FROM_LABEL: width = std::ceil(_LabelWidth(i)) + 2 * kLabelPadding; break;
        }
        if (i < index)
            left += width;
    }
    return BRect(left, Bounds().top, left + width - 1, Bounds().top + fTabHeight);
}

void BTabView::AddTab(BView* target, BTab* tab)
{
    if (tab == nullptr)
        tab = new BTab(nullptr);
    if (tab->fLabel.empty() && target != nullptr)
        tab->fLabel = target->Name();
    tab->fTabView = this;
    // Cleared so that SetView does not find target already there and return before adding it to
    // the container. fTabView must be set by then, as SetView places a view only for a tab that
    // has one.
    tab->fView = nullptr;
    fTabs.emplace_back(tab);
    tab->SetView(target);
    if (fSelection < 0)
        Select(0);
    Invalidate();
}

BTab* BTabView::RemoveTab(int32 index)
{
    if (index < 0 || index >= CountTabs())
        return nullptr;
    const bool wasSelected = index == fSelection;
    std::unique_ptr<BTab> tab = std::move(fTabs[size_t(index)]);
    fTabs.erase(fTabs.begin() + index);
    if (tab->fView != nullptr) {
        if (tab->fView->IsHidden())
            tab->fView->Show(); // a view handed back is as it was given
        // fView stays set, so deleting the returned tab also deletes its view, unless the view has
        // been added elsewhere by then.
        tab->fView->RemoveSelf();
    }
    tab->fTabView = nullptr;
    if (fTabs.empty()) {
        fSelection = -1;
    } else if (wasSelected) {
        // A later tab may have moved into this index. With the old value kept, Select would take
        // it as already selected and leave its view hidden.
        fSelection = -1;
        Select(std::min<int32>(index, CountTabs() - 1));
    } else if (index < fSelection) {
        // The same tab stays selected: with tab 2 selected, removing tab 0 makes it tab 1.
        --fSelection;
    }
    Invalidate();
    return tab.release();
}

BTab* BTabView::TabAt(int32 index) const
{
    return index >= 0 && index < CountTabs() ? fTabs[size_t(index)].get() : nullptr;
}

int32 BTabView::IndexOf(const BTab* tab) const
{
    for (int32 i = 0; i < CountTabs(); ++i)
        if (fTabs[size_t(i)].get() == tab)
            return i;
    return -1;
}

void BTabView::Select(int32 index)
{
    if (index < 0 || index >= CountTabs() || index == fSelection || !fTabs[size_t(index)]->IsEnabled())
        return;
    BTab* old = TabAt(fSelection);
    if (old != nullptr && old->fView != nullptr) {
        // The focus does not stay in a view that is no longer shown.
        BWindow* window = Window();
        BView* focus = window != nullptr ? window->CurrentFocus() : nullptr;
        // The focus may be in a child deep inside the old view, so the search goes up through its
        // parents.
        for (BView* v = focus; v != nullptr; v = v->Parent())
            if (v == old->fView) {
                MakeFocus(true);
                break;
            }
        old->fView->Hide();
    }
    fSelection = index;
    if (BView* view = fTabs[size_t(index)]->fView)
        view->Show();
    Invalidate();
}

void BTabView::SetTabHeight(float height)
{
    // Going from 22 to 30 moves the container down 8 and shortens it by 8, so its bottom edge
    // stays put.
    const float dh = height - fTabHeight;
    fTabHeight = height;
    fContainer->MoveBy(0, dh);
    fContainer->ResizeBy(0, -dh);
    Invalidate();
}

void BTabView::SetTabWidth(button_width width)
{
    fTabWidth = width;
    Invalidate();
}

void BTabView::SetFont(const BFont* font, uint32 mask)
{
    BView::SetFont(font, mask);
    Invalidate();
}

void BTabView::MakeFocus(bool focus)
{
    BView::MakeFocus(focus);
    Invalidate();
}

void BTabView::WindowActivated(bool active)
{
    Invalidate();
    BView::WindowActivated(active);
}

void BTabView::MouseDown(BPoint where)
{
    for (int32 i = 0; i < CountTabs(); ++i) {
        if (TabFrame(i).Contains(where)) {
            Select(i);
            return;
        }
    }
}

void BTabView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && CountTabs() > 0) {
        // The next enabled tab in the key's direction, if any.
        auto step = [this](int32 from, int32 delta) {
            // From tab 0 with tab 1 disabled, a step right gives tab 2.
            for (int32 i = from + delta; i >= 0 && i < CountTabs(); i += delta)
                if (fTabs[size_t(i)]->IsEnabled())
                    return i;
            return -1;
        };
        int32 target = -1;
        switch (bytes[0]) {
        case B_LEFT_ARROW: target = step(fSelection, -1); break;
        case B_RIGHT_ARROW: target = step(fSelection, +1); break;
        // Starting one place outside the row makes the first tab (or the last, for End) the first
        // candidate.
        case B_HOME: target = step(-1, +1); break;
        case B_END: target = step(CountTabs(), -1); break;
        default: BView::KeyDown(bytes, numBytes); return;
        }
        if (target >= 0)
            Select(target);
        return;
    }
    BView::KeyDown(bytes, numBytes);
}

void BTabView::_DrawTab(int32 index, BRect frame, bool selected)
{
    const BTab* tab = fTabs[size_t(index)].get();
    if (!selected)
        frame.top += kLowered;
    // The face, then the edges: light top and left, dark right; no bottom edge for the selected tab,
    // which opens into the frame below.
    SetHighColor(selected ? look::kPanel : make_color(200, 200, 200));
    FillRect(BRect(frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom));
    SetHighColor(look::kLight);
    StrokeLine(BPoint(frame.left, frame.bottom), BPoint(frame.left, frame.top + 2));
    StrokeLine(BPoint(frame.left + 2, frame.top), BPoint(frame.right - 2, frame.top));
    SetHighColor(look::kLight);
    StrokeLine(BPoint(frame.left + 1, frame.top + 1), BPoint(frame.left + 1, frame.top + 1));
    SetHighColor(look::kDarkShadow);
    StrokeLine(BPoint(frame.right - 1, frame.top + 1), BPoint(frame.right, frame.top + 2));
    StrokeLine(BPoint(frame.right, frame.top + 2), BPoint(frame.right, frame.bottom));
    SetHighColor(look::kShadow);
    StrokeLine(BPoint(frame.right - 1, frame.top + 2), BPoint(frame.right - 1, frame.bottom));

    font_height fh;
    GetFontHeight(&fh);
    const float width = StringWidth(tab->Label());
    const float x = std::floor(frame.left + (frame.Width() + 1 - width) / 2);
    // Centres the span from ascent to descent, then goes one pixel lower. For a selected tab with
    // Height() 22, ascent 11 and descent 3, the baseline is 16 below the top.
    const float baseline = std::floor(frame.top + (frame.Height() + fh.ascent - fh.descent) / 2) + 1;
    SetHighColor(tab->IsEnabled() ? look::kText : look::kDisabledText);
    DrawString(tab->Label(), BPoint(x, baseline));
    if (selected && IsFocus() && Window() != nullptr && Window()->IsActive()) {
        SetHighColor(look::kFocus);
        StrokeLine(BPoint(x, baseline + 2), BPoint(x + width - 1, baseline + 2));
    }
}

void BTabView::Draw(BRect)
{
    // The drawing below changes the high colour, so the view's own is put back at the end.
    const rgb_color high = HighColor();
    BRect r = Bounds();
    SetHighColor(look::kPanel);
    FillRect(r);
    // The order matters: the frame covers the bottom row of these tabs, and the selected tab is
    // drawn last to cover the frame.
    for (int32 i = 0; i < CountTabs(); ++i)
        if (i != fSelection)
            _DrawTab(i, TabFrame(i), false);
    // The frame around the container: its top edge runs under the other tabs.
    BRect frame(r.left, r.top + fTabHeight, r.right, r.bottom);
    look::Edges(this, frame, look::kLight, look::kDarkShadow);
    frame.InsetBy(1, 1);
    look::Edges(this, frame, look::kLight, look::kShadow);
    if (fSelection >= 0) {
        // The selected tab covers the frame's top edge where it stands, so it opens into it.
        BRect tab = TabFrame(fSelection);
        SetHighColor(look::kPanel);
        // Clears the bevel's two top rows where the tab stands; at a tab height of 22 these are
        // rows 22 and 23, just above the container.
        FillRect(BRect(tab.left + 1, tab.bottom, tab.right - 1, tab.bottom + 1));
        _DrawTab(fSelection, tab, true);
    }
    SetHighColor(high);
}
