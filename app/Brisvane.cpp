#include "Brisvane.h"

#include "Connection.h"
#include "Form1.h"
#include "Settings.h"

const char* const APP_SIG = "application/x-vnd.tarno-brisvane";

TBrisvane::TBrisvane() : BApplication(APP_SIG), fMainForm(new TForm1)
{
    // The flag is set before the first Show, so that no close can slip past it.
    fMainForm->QuitAppOnClose = true;
    // What the last run left: the server, the window's frame, the lists' columns.
    fMainForm->ApplySettings(LoadSettings());
    fMainForm->KeepSettings();
    fMainForm->Show();
}

TBrisvane::~TBrisvane() = default;

void TBrisvane::MessageReceived(BMessage* message) { BApplication::MessageReceived(message); }

bool TBrisvane::QuitRequested()
{
    // The main window may be waiting on the server (a Refresh): the windows are quit next, which
    // waits for it, so the query in flight is cancelled first. Any thread may cancel.
    conn.cancelQueries();
    // Agrees without asking the open windows; the posted request is the one the
    // loop ends on if this answer is not already final.
    PostMessage(B_QUIT_REQUESTED);
    return true;
}

void TBrisvane::Pulse() {}

void TBrisvane::WindowCloseRequested(BLooper* window)
{
    if (window == fMainForm)
        conn.cancelQueries();
}

TForm1* TBrisvane::MainForm() const { return fMainForm; }
