/*
 * Shows a small fixed-size window with the product's name, its web address, a status line and an
 * OK button. The constructor creates the view and _formInit fills it, tying mouse and button
 * events to methods of this class through member pointers. A click on the name or the address
 * opens the web page; if that fails, a message comes back to the window and its text lands in the
 * status line.
 */
#include "wAbout.h"

#include "LinkView.h"
#include "ProductInfo.h"
#include "TButton.h"
#include "TStringView.h"

#include <Message.h>
#include <StringView.h>

namespace {

constexpr rgb_color kRose = {216, 128, 128, 0};
constexpr rgb_color kButtonGrey = {216, 216, 216, 255};
constexpr rgb_color kBlack = {0, 0, 0, 0};
constexpr rgb_color kLinkBlue = {0, 0, 255, 0};
constexpr uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;

// A failure comes back as a kLinkLaunchFailed message, shown under the address.
void OpenWebPage(BLooper* window) { OpenLink(kProductWebPage, window); }

} // namespace

TwAbout::TwAbout()
    : TForm(BRect(296, 473, 685, 695), "About Brisvane", B_TITLED_WINDOW_LOOK, B_FLOATING_SUBSET_WINDOW_FEEL,
            B_NOT_RESIZABLE | B_WILL_ACCEPT_FIRST_CLICK, B_CURRENT_WORKSPACE, false)
{
    // The view has to exist before _formInit, which adds every control to it.
    View = new TwAboutView(this, "wAboutView");
    View->SetViewColor(kRose);
    View->SetHighColor(kBlack);
    View->SetFont(be_plain_font, B_FONT_ALL);
    View->SetFontSize(10);
    _formInit();
    FormCreate();
}

TwAbout::~TwAbout() { FormDestroy(); }

void TwAbout::MessageReceived(BMessage* message)
{
    // The message is consumed here even when it carries no text. The string belongs to the
    // message, and SetText makes its own copy.
    if (message->what == kLinkLaunchFailed) {
        const char* text = nullptr;
        if (message->FindString("text", &text) == B_OK && svStatus != nullptr)
            svStatus->SetText(text);
        return;
    }
    BWindow::MessageReceived(message);
}

void TwAbout::_formInit()
{
    // One font object serves the button, the address and the status line, so a change to it
    // carries on to the controls set up after it.
    BFont font(be_plain_font);

    cbOK = new TButton<TwAbout>(BRect(296, 193, 381, 217), "cbOK", "OK", nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                                kControlFlags, this);
    View->AddChild(cbOK);
    SetViewVisible(cbOK, true);
    cbOK->SetFlags(kControlFlags);
    cbOK->SetViewColor(kButtonGrey);
    cbOK->SetHighColor(kBlack);
    font.SetSize(10);
    cbOK->SetFont(&font, B_FONT_ALL);
    cbOK->SetEnabled(true);
    cbOK->SetLabel("OK");
    // Replaces the mode passed to the constructor, as for the two strings below.
    cbOK->SetResizingMode(B_FOLLOW_NONE);
    cbOK->SetDefault(false);
    cbOK->OnInvoked = &TwAbout::cbOKInvoked;

    StringView1 = new TStringView<TwAbout>(BRect(10, 8, 382, 47), "StringView1", "Brisvane by Ostrand",
                                           B_FOLLOW_LEFT | B_FOLLOW_TOP, kControlFlags, this);
    View->AddChild(StringView1);
    SetViewVisible(StringView1, true);
    StringView1->SetFlags(kControlFlags);
    StringView1->SetViewColor(kRose);
    StringView1->SetHighColor(kBlack);
    StringView1->SetFont(be_plain_font, B_FONT_ALL);
    StringView1->SetResizingMode(B_FOLLOW_NONE);
    StringView1->SetText("Brisvane by Ostrand");
    // Has to follow SetFont, which with B_FONT_ALL sets the size as well and would undo it.
    StringView1->SetFontSize(21);
    StringView1->SetAlignment(B_ALIGN_CENTER);
    StringView1->OnMouseDown = &TwAbout::StringView1MouseDown;

    StringView2 = new TStringView<TwAbout>(BRect(11, 54, 385, 71), "StringView2", kProductWebPage,
                                           B_FOLLOW_LEFT | B_FOLLOW_TOP, kControlFlags, this);
    View->AddChild(StringView2);
    SetViewVisible(StringView2, true);
    StringView2->SetFlags(kControlFlags);
    StringView2->SetViewColor(kRose);
    StringView2->SetHighColor(kLinkBlue);
    font = be_plain_font;
    font.SetSize(10);
    StringView2->SetFont(&font, B_FONT_ALL);
    StringView2->SetResizingMode(B_FOLLOW_NONE);
    StringView2->SetText(kProductWebPage);
    StringView2->SetAlignment(B_ALIGN_CENTER);
    StringView2->OnMouseDown = &TwAbout::StringView2MouseDown;
    StringView2->OnMouseMoved = &TwAbout::StringView2MouseMoved;

    // Starts empty and is filled by MessageReceived. It takes no clicks, so a plain BStringView is
    // enough.
    svStatus = new BStringView(BRect(11, 80, 385, 97), "svStatus", "", B_FOLLOW_NONE, B_WILL_DRAW);
    View->AddChild(svStatus);
    svStatus->SetViewColor(kRose);
    svStatus->SetHighColor(kBlack);
    // The font is still the plain one at size 10, as set for the address above.
    svStatus->SetFont(&font, B_FONT_ALL);
    svStatus->SetAlignment(B_ALIGN_CENTER);
}

void TwAbout::FormCreate() {}

void TwAbout::FormDestroy() {}

// Quit destroys the window and, called from its own thread, does not return, so nothing may follow
// it here.
void TwAbout::cbOKInvoked() { Quit(); }

void TwAbout::StringView1MouseDown(BPoint) { OpenWebPage(this); }

void TwAbout::StringView2MouseDown(BPoint) { OpenWebPage(this); }

void TwAbout::StringView2MouseMoved(BPoint, uint32, const BMessage*) {}
