/*
 * Builds the window for two text settings and carries them to the main window by message. The
 * constructor makes the view first, then the controls, and fills the fields last, since each step
 * uses what the one before created. fOpened is the baseline that Revert copies into the fields.
 * Save sends the fields' texts and leaves the baseline alone; the answer comes back through
 * MessageReceived, which moves the baseline forward when the main window reports success.
 */
#include "wPrefs.h"

#include "Layout.h"
#include "TButton.h"
#include "TStringView.h"
#include "TTextControl.h"

#include <cstdlib>

namespace {

constexpr rgb_color kPanel = {216, 216, 216, 0};
constexpr rgb_color kButtonGrey = {216, 216, 216, 255};
constexpr rgb_color kBlack = {0, 0, 0, 0};
constexpr rgb_color kDarkRed = {187, 0, 0, 0};
constexpr uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;

} // namespace

TwPrefs::TwPrefs(const BMessenger& mainWindow, const Settings& current)
    : TForm(BRect(96, 176, 413, 336), "Preferences", B_DOCUMENT_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE,
            B_CURRENT_WORKSPACE, false),
      fMain(mainWindow),
      fOpened(current)
{
    View = new TwPrefsView(this, "wPrefsView");
    View->SetViewColor(kPanel);
    View->SetHighColor(kBlack);
    View->SetFont(be_plain_font, B_FONT_ALL);
    View->SetFontSize(10);
    _formInit();
    FormCreate();
}

TwPrefs::~TwPrefs() { FormDestroy(); }

void TwPrefs::_formInit()
{
    const BFont font10 = PlainFont(10);

    struct Field {
        // A reference to the class's own pointer, so that the loop below can set tcPrefsServer and
        // tcPrefsLookup through the table.
        TTextControl<TwPrefs>*& member;
        BRect frame;
        const char* name;
        const char* label;
    };
    const Field fields[] = {
        {tcPrefsServer, BRect(10, 15, 305, 35), "tcPrefsServer", "Server"},
        {tcPrefsLookup, BRect(10, 45, 305, 65), "tcPrefsLookup", "Look-up address"},
    };
    for (const Field& f : fields) {
        auto* control = new TTextControl<TwPrefs>(f.frame, f.name, f.label, "", nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                                                  kControlFlags, this);
        f.member = control;
        View->AddChild(control);
        SetViewVisible(control, true);
        control->SetFlags(kControlFlags);
        control->SetViewColor(kPanel);
        control->SetHighColor(kBlack);
        control->SetFont(&font10, B_FONT_ALL);
        control->SetEnabled(true);
        control->SetLabel(f.label);
        control->SetResizingMode(B_FOLLOW_NONE);
        // Of the control's 295 units of width (10 to 305) the label takes the left 90, so the two
        // text areas start at the same x.
        control->SetDivider(90);
        AlignTextControl(control, B_ALIGN_LEFT, B_ALIGN_LEFT);
    }

    struct Button {
        TButton<TwPrefs>*& member;
        BRect frame;
        const char* name;
        const char* label;
        void (TwPrefs::*handler)();
    };
    const Button buttons[] = {
        {cbPrefsCancel, BRect(10, 80, 80, 105), "cbPrefsCancel", "Cancel", &TwPrefs::cbPrefsCancelInvoked},
        {cbPrefsRevert, BRect(145, 80, 215, 105), "cbPrefsRevert", "Revert", &TwPrefs::cbPrefsRevertInvoked},
        {cbPrefsOK, BRect(235, 80, 305, 105), "cbPrefsOK", "Save", &TwPrefs::cbPrefsOKInvoked},
    };
    for (const Button& b : buttons) {
        auto* button = new TButton<TwPrefs>(b.frame, b.name, b.label, nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                                            kControlFlags, this);
        b.member = button;
        View->AddChild(button);
        SetViewVisible(button, true);
        button->SetFlags(kControlFlags);
        button->SetViewColor(kButtonGrey);
        button->SetHighColor(kBlack);
        button->SetFont(&font10, B_FONT_ALL);
        button->SetEnabled(true);
        button->SetLabel(b.label);
        button->SetResizingMode(B_FOLLOW_NONE);
        // cbPrefsOK is still null while the first two buttons are made, and b.member was set
        // above, so the comparison holds for the third button alone.
        button->SetDefault(b.member == cbPrefsOK);
        button->OnInvoked = b.handler;
    }

    StringView1 = new TStringView<TwPrefs>(BRect(10, 118, 305, 150), "StringView1", "", B_FOLLOW_LEFT | B_FOLLOW_TOP,
                                           B_WILL_DRAW, this);
    View->AddChild(StringView1);
    SetViewVisible(StringView1, true);
    StringView1->SetViewColor(kPanel);
    StringView1->SetHighColor(kBlack);
    StringView1->SetFont(&font10, B_FONT_ALL);
    StringView1->SetResizingMode(B_FOLLOW_NONE);
    StringView1->SetAlignment(B_ALIGN_LEFT);
}

void TwPrefs::FormCreate()
{
    // Revert's handler also does the first fill, so opening and reverting cannot drift apart.
    cbPrefsRevertInvoked();
    const char* env = std::getenv("BRISVANE_LOOKUP");
    // A variable set to nothing counts as not set. The null test must come first, as getenv
    // returns null for an absent name.
    if (env != nullptr && *env != '\0')
        StringView1->SetText("BRISVANE_LOOKUP is set: it is the look-up address while it is.");
    tcPrefsServer->MakeFocus(true);
}

void TwPrefs::FormDestroy() {}

void TwPrefs::cbPrefsRevertInvoked()
{
    tcPrefsServer->SetText(fOpened.server.c_str());
    tcPrefsLookup->SetText(fOpened.lookup.c_str());
}

void TwPrefs::cbPrefsOKInvoked()
{
    BMessage save(kPrefsSave);
    save.AddString("server", tcPrefsServer->Text());
    save.AddString("lookup", tcPrefsLookup->Text());
    // The messenger points at this window, which brings kPrefsSaved to MessageReceived below.
    save.AddShared("reply", std::make_shared<BMessenger>(this));
    // A failed send gets no answer, so the outcome is shown here; after a successful one the line
    // stays as it was until the answer comes.
    if (fMain.SendMessage(&save) != B_OK) {
        StringView1->SetHighColor(kDarkRed);
        StringView1->SetText("The main window has closed: nothing was saved.");
    }
}

void TwPrefs::cbPrefsCancelInvoked() { Quit(); }

void TwPrefs::MessageReceived(BMessage* message)
{
    if (message != nullptr && message->what == kPrefsSaved) {
        // An answer without "ok" counts as a failure, and fOpened then keeps the older values.
        const bool ok = message->GetBool("ok", false);
        if (ok) {
            // What is saved is what Revert goes back to from now on.
            fOpened.server = tcPrefsServer->Text();
            fOpened.lookup = tcPrefsLookup->Text();
        }
        // Set on both outcomes: after an earlier failure the line is still red.
        StringView1->SetHighColor(ok ? kBlack : kDarkRed);
        StringView1->SetText(ok ? "Saved." : message->GetString("error", "The settings could not be saved."));
        return;
    }
    BWindow::MessageReceived(message);
}
