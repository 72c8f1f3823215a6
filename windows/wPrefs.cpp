/*
 * Builds a small fixed-size window with four text fields, two buttons and a line of red text.
 * _formInit makes the fields and buttons from two local tables, whose rows name the member to fill
 * as well as the frame and the label. The buttons reach the window through member function
 * pointers, and Cancel ends the window and with it the object.
 */
#include "wPrefs.h"

#include "Layout.h"
#include "TButton.h"
#include "TStringView.h"
#include "TTextControl.h"

namespace {

constexpr rgb_color kPanel = {216, 216, 216, 0};
constexpr rgb_color kButtonGrey = {216, 216, 216, 255};
constexpr rgb_color kBlack = {0, 0, 0, 0};
constexpr rgb_color kDarkRed = {187, 0, 0, 0};
constexpr uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;

} // namespace

// The view must exist before _formInit adds controls to it. FormCreate comes last, so it finds the
// controls in place, and being called from a constructor it is this class's own version that runs.
TwPrefs::TwPrefs()
    : TForm(BRect(96, 176, 313, 436), "Preferences", B_DOCUMENT_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE,
            B_CURRENT_WORKSPACE, false)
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

void TwPrefs::MessageReceived(BMessage* message) { BWindow::MessageReceived(message); }

void TwPrefs::_formInit()
{
    const BFont font10 = PlainFont(10);

    struct Field {
        // A reference to the window's pointer, so that the loop can set a different member for
        // each row.
        TTextControl<TwPrefs>*& member;
        BRect frame;
        const char* name;
        const char* label;
    };
    // The rows stand 45 pixels apart, and their order is also the Tab order, since the loop adds
    // them one by one.
    const Field fields[] = {
        {tcPrefsServer, BRect(10, 15, 200, 35), "tcPrefsServer", "Server"},
        {tcPrefsDB, BRect(10, 60, 200, 80), "tcPrefsDB", "Database"},
        {tcPrefsUser, BRect(10, 105, 200, 125), "tcPrefsUser", "UserID"},
        {tcPrefsPWD, BRect(10, 150, 200, 170), "tcPrefsPWD", "Password"},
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
        control->SetText("");
        // Of the 190 pixels of a field's width, 80 go to the label and 110 to the text.
        control->SetDivider(80);
        AlignTextControl(control, B_ALIGN_LEFT, B_ALIGN_LEFT);
        // The member was set earlier in this same pass. In the first three passes tcPrefsPWD is
        // still null and matches no control, so only the fourth field hides its typing.
        if (control == tcPrefsPWD)
            control->TextView()->HideTyping(true);
    }

    struct Button {
        TButton<TwPrefs>*& member;
        BRect frame;
        const char* name;
        const char* label;
        // Called on the window when the button is invoked; the pointer is copied into OnInvoked
        // below.
        void (TwPrefs::*handler)();
    };
    const Button buttons[] = {
        {cbPrefsOK, BRect(130, 180, 200, 205), "cbPrefsOK", "Save", &TwPrefs::cbPrefsOKInvoked},
        {cbPrefsCancel, BRect(10, 180, 80, 205), "cbPrefsCancel", "Cancel", &TwPrefs::cbPrefsCancelInvoked},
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
        // Neither button is the default one, so Enter in a field presses neither.
        button->SetDefault(false);
        button->OnInvoked = b.handler;
    }

    StringView1 = new TStringView<TwPrefs>(BRect(9, 217, 221, 250), "StringView1", "This is not implemented yet",
                                           B_FOLLOW_LEFT | B_FOLLOW_TOP, kControlFlags, this);
    View->AddChild(StringView1);
    SetViewVisible(StringView1, true);
    StringView1->SetFlags(kControlFlags);
    StringView1->SetViewColor(kButtonGrey);
    StringView1->SetHighColor(kDarkRed);
    const BFont font16 = PlainFont(16);
    StringView1->SetFont(&font16, B_FONT_ALL);
    StringView1->SetResizingMode(B_FOLLOW_NONE);
    StringView1->SetAlignment(B_ALIGN_LEFT);
}

void TwPrefs::FormCreate() {}

void TwPrefs::FormDestroy() {}

void TwPrefs::cbPrefsOKInvoked() {}

// Called on the window's own thread, Quit deletes the window and does not return, so nothing that
// uses the object may follow it.
void TwPrefs::cbPrefsCancelInvoked() { Quit(); }
