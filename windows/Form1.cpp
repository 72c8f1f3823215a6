// TForm1: the main window's layout (constructor, _formInit, FormCreate) and its
// behaviour (Refresh, the Enter key of "Last", Quit, the menu handlers, the
// destruction hook).
#include "Form1.h"

#include "AnalystRequest.h"
#include "Drilldown.h"
#include "Layout.h"
#include "LoaderQuery.h"
#include "PacketSaver.h"
#include "RowMenu.h"
#include "RowSaver.h"
#include "TBox.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TMenu.h"
#include "TMenuItem.h"
#include "TStatusBar.h"
#include "TTextControl.h"
#include "TTextView.h"
#include "wAbout.h"
#include "wFind.h"
#include "wPrefs.h"
#include "wSummary.h"

#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <MenuBar.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <StringView.h>
#include <TextView.h>

#include <malloc.h>

#include <algorithm>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Ctrl+R, the window's one shortcut without a menu item.
constexpr uint32 kRefreshKey = 'rfsh';

constexpr rgb_color kLightBlue = {152, 180, 216, 0};
constexpr rgb_color kControlGrey = {216, 216, 216, 255};
constexpr rgb_color kStatusGrey = {216, 216, 216, 0};
constexpr rgb_color kBlack = {0, 0, 0, 0};
constexpr rgb_color kBarBlue = {119, 150, 255, 0};

constexpr uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;
// B_FRAME_EVENTS makes the system call a view's frame hooks when it is moved or resized, which the
// plain controls do without.
constexpr uint32 kListFlags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE;
// What the controls are constructed with; _formInit replaces both right after.
constexpr uint32 kInitialMode = B_FOLLOW_LEFT | B_FOLLOW_TOP;
constexpr uint32 kInitialFlags = B_WILL_DRAW | B_NAVIGABLE;

// Changes the size on a copy, so the shared be_plain_font and be_bold_font keep their own.
BFont SizedFont(const BFont* base, float size)
{
    BFont font(base);
    font.SetSize(size);
    return font;
}

// The arguments of one CLVColumn. MakeList adds the columns in the order given, so an entry's
// position is also the index that saved widths and the saved sort key refer to.
struct ColumnSpec {
    const char* label;
    float width;
    uint32 flags;
    float minWidth;
};

// The alert list: tells its window when it is scrolled back to its top.
class AlertListView : public ColumnListView {
public:
    using ColumnListView::ColumnListView;
    void ScrollTo(BPoint where) override
    {
        // The base class scrolls first, so that Bounds() below gives the new position and not the
        // one being left.
        ColumnListView::ScrollTo(where);
        // The test for an empty function is needed: calling an empty std::function throws, and the
        // list can scroll before FormCreate has set one.
        if (Bounds().top <= 0 && atTop)
            atTop();
    }
    using ColumnListView::ScrollTo;
    std::function<void()> atTop;
};

// Returns the list and hands back its container; the caller must add the container, not the list,
// to a view. A non-null `alerts` makes the list an AlertListView and also receives it under that
// type, which the caller needs to set atTop.
ColumnListView* MakeList(BRect frame, uint32 resizingMode, CLVContainerView** container,
                         const std::vector<ColumnSpec>& columns, AlertListView** alerts = nullptr)
{
    ColumnListView* list = nullptr;
    if (alerts != nullptr)
        list = *alerts = new AlertListView(frame, container, nullptr, resizingMode, kListFlags,
                                           B_MULTIPLE_SELECTION_LIST, true, true, true, true, B_FANCY_BORDER,
                                           be_plain_font);
    else
        list = new ColumnListView(frame, container, nullptr, resizingMode, kListFlags, B_MULTIPLE_SELECTION_LIST, true,
                                  true, true, true, B_FANCY_BORDER, be_plain_font);
    for (const ColumnSpec& c : columns)
        list->AddColumn(new CLVColumn(c.label, c.width, c.flags, c.minWidth));
    list->SetSortFunction(CLVEasyItem::CompareItems);
    return list;
}

} // namespace

// The order matters: _formInit makes the controls, and FormCreate puts the lists into them. The
// row menu is made between the two, while clvTop is still null, so its functions capture the
// window and look up tvStatus and clvTop when they are called.
TForm1::TForm1()
    : TForm(BRect(13, 40, 800, 648), "Brisvane 0.05", B_DOCUMENT_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0,
            B_CURRENT_WORKSPACE, false)
{
    View = new TForm1View(this, "Form1View");
    View->SetViewColor(kLightBlue);
    View->SetHighColor(kBlack);
    View->SetFont(be_plain_font, B_FONT_ALL);
    View->SetFontSize(10);
    _formInit();
    fRowMenu = std::make_unique<RowMenu>(this, BMessenger(this),
                                         [this](const std::string& text) { tvStatus->SetText(text.c_str()); });
    // Top Detections lists sources.
    fRowMenu->SetDescriber([this](ColumnListView* list, int32 index, int32 column) {
        return list == clvTop ? DescribeAddressRow(list, index, column, alerts::Role::Source)
                              : DescribeRow(list, index, column);
    });
    FormCreate();
    // Closing the main window quits the program: Escape and Ctrl+W leave it open.
    CloseByKeys = false;
    BMessage refresh(kRefreshKey);
    AddShortcut('R', 0, &refresh);
    // Larger sizes give the lists more room; smaller ones would cut the controls.
    SetSizeLimits(Bounds().Width(), 32768, Bounds().Height(), 32768);
}

TForm1::~TForm1()
{
    // Ends the timer before anything it would refresh is taken apart.
    fLiveRunner.reset();
    // Called from a destructor, so this runs TForm1's own FormDestroy or an inherited one, not an
    // override in a derived class.
    FormDestroy();
    // The lists do not delete their rows, and the window is about to delete the lists.
    if (clvTop != nullptr)
        EmptyAndRelease(clvTop);
    if (clvAlerts != nullptr)
        EmptyAndRelease(clvAlerts);
}

// Offers the message to each taker in turn; the first that recognises it ends the search, and what
// none of them takes goes to BWindow. A new kind of message needs its own `what`, or an earlier
// taker may keep it.
void TForm1::MessageReceived(BMessage* message)
{
    // The analyst windows' requests: their queries run here, on the connection's thread.
    if (message != nullptr && message->what == kAnalystRequest) {
        // Before any Connect conn is null, and it is passed on as it is.
        AnswerAnalystRequest(conn, message);
        return;
    }
    if (message != nullptr && message->what == kLiveTick) {
        liveCheck();
        return;
    }
    if (OpenDrilldown(this, clvAlerts, clvTop, message))
        return;
    if (fRowMenu != nullptr && fRowMenu->Handle(message))
        return;
    if (message != nullptr && message->what == kRefreshKey) {
        cbRefreshInvoked();
        return;
    }
    // The saver is made by the first Save Rows, so until then there is no answer it could be
    // waiting for.
    if (fSaver != nullptr && fSaver->Saved(message))
        return;
    if (message != nullptr && message->what == kPrefsSave) {
        savePreferences(message);
        return;
    }
    // The packets' requests come back here: this window answers its own.
    if (fPackets != nullptr && fPackets->Saved(message))
        return;
    BWindow::MessageReceived(message);
}

// Sees each key before the focused view does, so a refresh key works wherever the focus is. A key
// handled here returns early; the others take the usual way through TForm. While _KeyGrab gives
// something, no key is taken here.
void TForm1::DispatchMessage(BMessage* message, BHandler* target)
{
    const char* bytes = nullptr;
    if (message != nullptr && message->what == B_KEY_DOWN && _KeyGrab() == nullptr &&
        message->FindString("bytes", &bytes) == B_OK && bytes != nullptr) {
        const uint32 mods = uint32(message->GetInt32("modifiers", 0));
        // Only these four modifiers count. Caps Lock and Num Lock have bits of their own in mods,
        // so leaving one on does not disable the keys below.
        const uint32 others = B_SHIFT_KEY | B_OPTION_KEY | B_CONTROL_KEY | B_COMMAND_KEY;
        // All function keys send the same byte, B_FUNCTION_KEY; only the key code tells F5 from
        // the rest.
        const bool f5 = bytes[0] == B_FUNCTION_KEY && message->GetInt32("key", 0) == B_F5_KEY && (mods & others) == 0;
        // Shift or Option rules the key out, while Control does not. The test of bytes[1] makes
        // sure that Enter is the whole text of the key.
        const bool ctrlEnter = bytes[0] == B_ENTER && bytes[1] == 0 && (mods & B_COMMAND_KEY) != 0 &&
                               (mods & (B_SHIFT_KEY | B_OPTION_KEY)) == 0;
        if (f5 || ctrlEnter) {
            cbRefreshInvoked();
            return;
        }
        // Applies to the Server field alone. A plain Enter in "Last" passes through to the field
        // and comes back as tcRowsKeyDown.
        if (bytes[0] == B_ENTER && bytes[1] == 0 && (mods & others) == 0 && tcServerName != nullptr &&
            CurrentFocus() == tcServerName->TextView()) {
            // The field takes the Enter first (it keeps the text as typed), then the connection is made.
            TForm::DispatchMessage(message, target);
            // The return after this keeps the same Enter from being dispatched a second time
            // below.
            cbConnectInvoked();
            return;
        }
    }
    TForm::DispatchMessage(message, target);
}

void TForm1::_formInit()
{
    const BFont plain = SizedFont(be_plain_font, 10);
    const BFont bold = SizedFont(be_bold_font, 10);

    // Makes room for the menu bar: View loses 20 of its height and moves down by 20, so its bottom
    // edge stays where it was. Frames given to View's children therefore count from below the bar.
    View->ResizeBy(0, -20);
    View->MoveBy(0, 20);

    BRect barFrame = Bounds();
    // Rectangles include both edges, so a bar from 0 to 19 covers the 20 rows that View gave up.
    barFrame.bottom = barFrame.top + 19;
    MainMenu = new BMenuBar(barFrame, "MainMenu", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);
    SetKeyMenuBar(MainMenu);

    // Takes the window's field by reference and fills it with the new item. The modifiers come on
    // top of the command key: 'S' alone is Ctrl+S, and 'S' with B_SHIFT_KEY is Ctrl+Shift+S. A
    // shortcut of 0 means none.
    auto addItem = [this](TMenu<TForm1>* menu, TMenuItem<TForm1>*& member, const char* label, void (TForm1::*handler)(),
                          char shortcut = 0, uint32 modifiers = 0) {
        member = new TMenuItem<TForm1>(label, nullptr, shortcut, modifiers, this);
        menu->AddItem(member);
        member->SetEnabled(true);
        member->SetMarked(false);
        member->OnInvoked = handler;
    };
    mFile = new TMenu<TForm1>("File", B_ITEMS_IN_COLUMN, this);
    MainMenu->AddItem(mFile);
    addItem(mFile, mAbout, "About", &TForm1::mAboutInvoked);
    addItem(mFile, mSaveRows, "Save Rows\u2026", &TForm1::mSaveRowsInvoked, 'S');
    addItem(mFile, mSavePackets, "Save Packets\u2026", &TForm1::mSavePacketsInvoked, 'S', B_SHIFT_KEY);
    // Quit shows and takes Ctrl+Q.
    addItem(mFile, mQuit, "Quit", &TForm1::mQuitInvoked, 'Q');
    mEdit = new TMenu<TForm1>("Edit", B_ITEMS_IN_COLUMN, this);
    MainMenu->AddItem(mEdit);
    addItem(mEdit, mPrefs, "Preferences", &TForm1::mPrefsInvoked);
    // F with the command key (Ctrl+F here).
    addItem(mEdit, mFind, "Find Alerts\u2026", &TForm1::mFindInvoked, 'F');
    // Summary: U with the command key; Live: L with the command key, marked while on.
    mView = new TMenu<TForm1>("View", B_ITEMS_IN_COLUMN, this);
    MainMenu->AddItem(mView);
    addItem(mView, mSummary, "Summary\u2026", &TForm1::mSummaryInvoked, 'U');
    addItem(mView, mLive, "Live", &TForm1::mLiveInvoked, 'L');
    // The bar goes into the window itself, beside View and not inside it.
    AddChild(MainMenu);

    // The common steps of every control, in the order the layout takes them:
    // add, make visible, final flags, colours, font.
    auto place = [](BView* parent, BView* view, uint32 flags, rgb_color viewColor, const BFont& font) {
        // Added first because a control can take over its parent's colours when it is attached,
        // which would undo colours set earlier.
        parent->AddChild(view);
        SetViewVisible(view, true);
        // Replaces the whole set of flags, so a view that needs more than kControlFlags must pass
        // the extra ones here.
        view->SetFlags(flags);
        view->SetViewColor(viewColor);
        view->SetHighColor(kBlack);
        view->SetFont(&font, B_FONT_ALL);
    };

    boxAlert = new TBox<TForm1>(BRect(10, 290, 179, 514), "boxAlert", kInitialMode, kInitialFlags, B_FANCY_BORDER,
                                this);
    place(View, boxAlert, kControlFlags, kLightBlue, plain);
    boxAlert->SetLabel("Alerts (Last 5 hours)");
    // Stays under Top Detections, which takes the window's extra height.
    boxAlert->SetResizingMode(B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
    boxAlert->SetBorder(B_FANCY_BORDER);

    // Made in this order, which is also their order among boxAlert's children;
    // on screen they stand sb1 to sb5 from the top.
    struct Bar {
        // A reference to the window's field, so the loop below can store each bar where the rest
        // of the class looks for it. The check box and button tables work the same way.
        TStatusBar<TForm1>*& member;
        const char* name;
        float top;
    };
    const Bar bars[] = {{sb1, "sb1", 16}, {sb4, "sb4", 136}, {sb3, "sb3", 96}, {sb5, "sb5", 176}, {sb2, "sb2", 56}};
    for (const Bar& b : bars) {
        // The bars are 34 high and start 40 apart: sb1 runs from 16 to 50 and sb2 starts at 56.
        auto* bar = new TStatusBar<TForm1>(BRect(10, b.top, 140, b.top + 34), b.name, nullptr, nullptr, this);
        b.member = bar;
        place(boxAlert, bar, kControlFlags, kLightBlue, plain);
        bar->SetResizingMode(B_FOLLOW_NONE);
        // Placeholders: FormCreate blanks both texts before the constructor ends.
        bar->SetText("(leading)");
        bar->SetTrailingText("(trailing)");
        bar->SetBarColor(kBarBlue);
        bar->SetBarHeight(16);
        bar->SetMaxValue(100);
    }

    Box11 = new TBox<TForm1>(BRect(10, 64, 180, 280), "Box11", kInitialMode, kInitialFlags, B_FANCY_BORDER, this);
    place(View, Box11, kControlFlags, kLightBlue, plain);
    Box11->SetLabel("Top Detections");
    Box11->SetResizingMode(B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM);
    Box11->SetBorder(B_FANCY_BORDER);

    Box2 = new TBox<TForm1>(BRect(185, 30, 780, 63), "Box2", kInitialMode, kInitialFlags, B_FANCY_BORDER, this);
    // Box2 widens with the window. Without B_FULL_UPDATE_ON_RESIZE only the newly uncovered part
    // would be redrawn, and the old right border would stay behind in the middle.
    place(View, Box2, B_FULL_UPDATE_ON_RESIZE | kControlFlags, kControlGrey, bold);
    Box2->SetLabel("");
    Box2->SetResizingMode(B_FOLLOW_LEFT_RIGHT);
    Box2->SetBorder(B_FANCY_BORDER);

    struct Check {
        TCheckBox<TForm1>*& member;
        BRect frame;
        const char* name;
        const char* label;
        int32 value;
        void (TForm1::*handler)(bool);
    };
    const Check checks[] = {
        {cboxTCP, BRect(10, 9, 65, 28), "cboxTCP", "TCP", 1, &TForm1::cboxTCPChecked},
        {cboxUDP, BRect(80, 10, 135, 28), "cboxUDP", "UDP", 0, &TForm1::cboxUDPChecked},
        {cboxICMP, BRect(150, 10, 205, 28), "cboxICMP", "ICMP", 0, &TForm1::cboxICMPChecked},
        {cboxPortScans, BRect(220, 10, 320, 25), "cboxPortScans", "Portscans (raw)", 0, &TForm1::cboxPortScansChecked},
    };
    for (const Check& c : checks) {
        auto* box = new TCheckBox<TForm1>(c.frame, c.name, c.label, nullptr, kInitialMode, kInitialFlags, this);
        c.member = box;
        place(Box2, box, kControlFlags, kControlGrey, plain);
        box->SetEnabled(true);
        box->SetLabel(c.label);
        box->SetResizingMode(B_FOLLOW_NONE);
        // Set while OnChecked is still unassigned, so giving TCP its starting tick cannot call the
        // window's handler.
        box->SetValue(c.value);
        box->OnChecked = c.handler;
    }

    tcRows = new TTextControl<TForm1>(BRect(332, 9, 401, 28), "tcRows", "Last", "100", nullptr, kInitialMode,
                                      kInitialFlags, this);
    place(Box2, tcRows, kControlFlags, kControlGrey, plain);
    tcRows->SetEnabled(true);
    tcRows->SetLabel("Last");
    tcRows->SetResizingMode(B_FOLLOW_NONE);
    tcRows->SetText("100");
    // The label gets 35 of the control's width of 69, which leaves 34 for the number.
    tcRows->SetDivider(35);
    AlignTextControl(tcRows, B_ALIGN_LEFT, B_ALIGN_LEFT);
    tcRows->OnKeyDown = &TForm1::tcRowsKeyDown;

    struct Button {
        TButton<TForm1>*& member;
        BRect frame;
        const char* name;
        const char* label;
        void (TForm1::*handler)();
    };
    const Button buttons[] = {
        {cbRefresh, BRect(110, 30, 180, 56), "cbRefresh", "Refresh", &TForm1::cbRefreshInvoked},
        {cbConnect, BRect(10, 30, 85, 56), "cbConnect", "Connect", &TForm1::cbConnectInvoked},
    };
    for (const Button& b : buttons) {
        auto* button = new TButton<TForm1>(b.frame, b.name, b.label, nullptr, kInitialMode, kInitialFlags, this);
        b.member = button;
        place(View, button, kControlFlags, kControlGrey, plain);
        button->SetEnabled(true);
        button->SetLabel(b.label);
        button->SetResizingMode(B_FOLLOW_NONE);
        // With no default button, Enter is not turned into a click; it goes to the focused view
        // unless DispatchMessage takes it.
        button->SetDefault(false);
        button->OnInvoked = b.handler;
    }

    // The text rectangle is the frame at the origin inset by 4: (4, 4, 785, 21).
    const BRect statusFrame(1, 562, 790, 587);
    BRect textRect = statusFrame.OffsetToCopy(0, 0);
    textRect.InsetBy(4, 4);
    tvStatus = new TTextView<TForm1>(statusFrame, "tvStatus", textRect, kInitialMode, kInitialFlags, this);
    place(View, tvStatus, kControlFlags, kStatusGrey, plain);
    tvStatus->SetResizingMode(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
    tvStatus->SetText("", nullptr);
    tvStatus->SetTextRect(textRect);
    tvStatus->SetAlignment(B_ALIGN_LEFT);
    // The user can type into the status line, but the next SetText from the program replaces
    // whatever was typed.
    tvStatus->MakeEditable(true);
    tvStatus->MakeSelectable(true);

    tcServerName = new TTextControl<TForm1>(BRect(9, 7, 178, 26), "tcServerName", "Server", "localhost", nullptr,
                                            kInitialMode, kInitialFlags, this);
    place(View, tcServerName, kControlFlags, kLightBlue, plain);
    tcServerName->SetEnabled(true);
    tcServerName->SetLabel("Server");
    tcServerName->SetResizingMode(B_FOLLOW_NONE);
    // Only the starting value: ApplySettings replaces it when a server was saved.
    tcServerName->SetText("localhost");
    tcServerName->SetDivider(80);
    AlignTextControl(tcServerName, B_ALIGN_LEFT, B_ALIGN_LEFT);
}

// Makes the two lists and the new-alerts line, and clears the bars. It needs Box11, View and sb1
// to sb5, so _formInit must have run.
void TForm1::FormCreate()
{
    // clvTop sits 5 in from the left, 15 from the top, 19 from the right and
    // 24 from the bottom of Box11's bounds: (5, 15, 151, 192).
    BRect topFrame = Box11->Bounds();
    topFrame.left += 5;
    topFrame.top += 15;
    topFrame.right -= 19;
    topFrame.bottom -= 24;
    CLVContainerView* topContainer = nullptr;
    clvTop = MakeList(topFrame, B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, &topContainer,
                      {{"Source", 90, 0xC01, 50}, {"Count", 50, 0xC01, 20}});
    Box11->AddChild(topContainer);

    TStatusBar<TForm1>* const inOrder[] = {sb1, sb2, sb3, sb4, sb5};
    // Update adds to the current value, so 0 leaves the bar where it is, and null texts leave the
    // placeholders. That is why two more loops blank them.
    for (BStatusBar* bar : inOrder)
        bar->Update(0, nullptr, nullptr);
    for (BStatusBar* bar : inOrder)
        bar->SetText("");
    for (BStatusBar* bar : inOrder)
        bar->SetTrailingText("");

    CLVContainerView* alertsContainer = nullptr;
    AlertListView* alertList = nullptr;
    // Eight columns, so saved widths are used for this list only when there are eight of them.
    clvAlerts = MakeList(BRect(185, 70, 760, 500), B_FOLLOW_ALL_SIDES, &alertsContainer,
                         {{"SID", 25, 0x801, 20},
                          {"Description", 150, 0x801, 20},
                          {"Type", 40, 0x801, 20},
                          {"Source", 90, 0x801, 20},
                          {"Port", 40, 0x801, 20},
                          {"Destination", 90, 0x801, 20},
                          {"Port", 40, 0x801, 20},
                          {"Date/Time", 120, 0x801, 20}},
                         &alertList);
    // Back at the top the user sees the newest rows, so the count of alerts above the view starts
    // again from 0.
    alertList->atTop = [this] { setNewAlerts(0); };
    View->AddChild(alertsContainer);
    // Comes after both MakeList calls, since it is given both lists.
    EnableDrilldown(clvAlerts, clvTop);

    // Under the alert list: how many alerts came above the rows in view while Live showed them.
    svNewAlerts = new BStringView(BRect(185, 520, 500, 536), "svNewAlerts", "", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
    View->AddChild(svNewAlerts);
    svNewAlerts->SetViewColor(kLightBlue);
    // Letter edges are blended with the low colour, so it has to match the view colour or the text
    // would get a visible fringe.
    svNewAlerts->SetLowColor(kLightBlue);
    svNewAlerts->SetHighColor(kBlack);
    const BFont bold = SizedFont(be_bold_font, 10);
    svNewAlerts->SetFont(&bold, B_FONT_ALL);
}

void TForm1::FormDestroy()
{
    // The window has quit by now, so the request finds no loop to handle it.
    PostMessage(B_QUIT_REQUESTED);
}

// These four do nothing, so ticking a box leaves the lists as they are until the next refresh.
void TForm1::cboxTCPChecked(bool) {}
void TForm1::cboxUDPChecked(bool) {}
void TForm1::cboxICMPChecked(bool) {}
void TForm1::cboxPortScansChecked(bool) {}

// Runs for keys typed in "Last"; Enter refreshes. F5 and Ctrl+Enter are taken by DispatchMessage
// and do not get this far, so one key press does not refresh twice.
void TForm1::tcRowsKeyDown(const char* bytes, int32 numBytes)
{
    // Keeps the comparison and the printf below from being handed a null pointer.
    const char* key = bytes != nullptr ? bytes : "";
    if (numBytes > 0 && key[0] == B_ENTER) {
        tvStatus->SetText("Refreshing.", nullptr);
        cbRefreshInvoked();
    }
    // The count is printed as unsigned, so -1 would show as 4294967295.
    std::printf("Bytes was %s and numb was %lu ok\n", key, (unsigned long)(uint32)numBytes);
    // Without the flush the line would sit in the buffer when stdout is a pipe or a file.
    std::fflush(stdout);
}

// No pointer is kept, because a BWindow deletes itself when it quits. The other menu handlers that
// open a window rely on the same rule.
void TForm1::mAboutInvoked() { (new TwAbout)->Show(); }

void TForm1::mQuitInvoked()
{
    // PostMessage below only queues the quit, so the connection is closed before QuitRequested
    // runs. Saving the settings there needs only the window and its lists.
    closeConnection();
    PostMessage(B_QUIT_REQUESTED);
}

// The window gets a copy of the settings and a messenger to send its changes to; they come back as
// kPrefsSave and end in savePreferences.
void TForm1::mPrefsInvoked() { (new TwPrefs(BMessenger(this), CurrentSettings()))->Show(); }

void TForm1::mSaveRowsInvoked()
{
    // Made on first use and kept, since MessageReceived passes later messages to the same saver.
    if (fSaver == nullptr)
        fSaver = std::make_unique<RowSaver>(this, [this](const std::string& text) { tvStatus->SetText(text.c_str()); });
    fSaver->Save(CurrentFocus() == clvTop ? clvTop : clvAlerts);
}

void TForm1::mSavePacketsInvoked()
{
    // Made on first use, as fSaver is. It also gets a messenger to this window, which answers its
    // requests in MessageReceived.
    if (fPackets == nullptr)
        fPackets = std::make_unique<PacketSaver>(this, BMessenger(this),
                                                 [this](const std::string& text) { tvStatus->SetText(text.c_str()); });
    fPackets->Save(PacketSaver::ListKeys(clvAlerts));
}

// The Find window's search comes back to this window as a request, so the query runs here on the
// connection's thread.
void TForm1::mFindInvoked() { (new TwFind(this))->Show(); }

// Settings.

namespace {

// Widths and sort are checked separately, so one can be used when the other does not fit.
void ApplyColumns(ColumnListView* list, const ListSettings& saved)
{
    // All widths or none: seven saved widths for the eight columns of the alert list are ignored,
    // as is an empty set, and the widths from MakeList stay.
    if (saved.widths.size() == size_t(list->CountColumns()))
        for (int32 i = 0; i < list->CountColumns(); i++)
            list->ColumnAt(i)->SetWidth(saved.widths[size_t(i)]); // never below the column's minimum
    // For the two columns of Top Detections only 0 and 1 are taken; a negative or larger key
    // leaves the sort as it is.
    if (saved.sortKey >= 0 && saved.sortKey < list->CountColumns())
        list->SetSortKey(saved.sortKey, saved.descending);
}

// The reverse of ApplyColumns: widths are stored by column index, one for each column.
ListSettings ColumnsOf(const ColumnListView* list)
{
    ListSettings out;
    for (int32 i = 0; i < list->CountColumns(); i++)
        out.widths.push_back(list->ColumnAt(i)->Width());
    out.sortKey = list->SortKey();
    out.descending = list->SortDescending();
    return out;
}

} // namespace

void TForm1::ApplySettings(const Settings& settings)
{
    // Keeps everything that was loaded, including values no control here shows, such as lookup, so
    // the next save writes them back.
    fSettings = settings;
    if (!settings.server.empty())
        tcServerName->SetText(settings.server.c_str());
    if (settings.frame) {
        // Never above or left of the screen's origin; the size limits keep the least size.
        // FIXME: a frame from a larger screen than there is now is not moved back onto this one.
        BRect frame = *settings.frame;
        // A saved left of -30 and top of 50 moves the window to (0, 50). The size comes from the
        // saved frame itself, so moving the corner does not change it.
        MoveTo(std::max(0.0f, frame.left), std::max(0.0f, frame.top));
        ResizeTo(frame.Width(), frame.Height());
    }
    ApplyColumns(clvAlerts, settings.alerts);
    ApplyColumns(clvTop, settings.top);
}

Settings TForm1::CurrentSettings() const
{
    // Starts from the remembered settings and replaces only what the window can show. The server
    // is not read from its field, so a name that was typed but not connected to is not saved.
    Settings s = fSettings;
    s.frame = Frame();
    s.alerts = ColumnsOf(clvAlerts);
    s.top = ColumnsOf(clvTop);
    return s;
}

void TForm1::KeepSettings(const std::string& path)
{
    // Until this is set nothing is written to disk; settings still change in memory.
    fKeepSettings = true;
    fSettingsPath = path;
}

void TForm1::rememberServer(const char* host)
{
    if (host == nullptr)
        return;
    // The save that follows writes the complete current settings, so the frame and the columns are
    // stored along with the server.
    fSettings.server = host;
    _saveSettings();
}

// For saves that nobody waits on. savePreferences calls SaveSettings itself because it has to
// report the result.
void TForm1::_saveSettings()
{
    if (fKeepSettings)
        SaveSettings(CurrentSettings(), fSettingsPath);
}

void TForm1::savePreferences(const BMessage* message)
{
    // A field missing from the message reads as empty and so clears the remembered value.
    fSettings.server = message->GetString("server", "");
    fSettings.lookup = message->GetString("lookup", "");
    // Before any Connect the Server field shows the server to start with.
    if (conn == nullptr && !fSettings.server.empty())
        tcServerName->SetText(fSettings.server.c_str());
    // When settings are not being kept, this counts as success without writing, and the new values
    // last for this run.
    const bool ok = !fKeepSettings || SaveSettings(CurrentSettings(), fSettingsPath);
    BMessage answer(kPrefsSaved);
    answer.AddBool("ok", ok);
    if (!ok) {
        // Names the file for the error text. If SettingsPath gives nothing either, the message
        // reads "could not be saved to a file."
        const std::string path = fSettingsPath.empty() ? SettingsPath() : fSettingsPath;
        answer.AddString("error", "The settings could not be saved to " + (path.empty() ? "a file" : path) + ".");
    }
    // The answer goes out only when the sender included a messenger for it.
    if (auto reply = message->FindShared<BMessenger>("reply"))
        reply->SendMessage(&answer);
}

bool TForm1::QuitRequested()
{
    // Comes before TForm decides, so the settings are written even if the quit is then refused.
    _saveSettings();
    return TForm::QuitRequested();
}
void TForm1::mSummaryInvoked() { (new TwSummary(this))->Show(); }
