#include "Brisvane.h"

#include "Form1.h"

const char* const APP_SIG = "application/x-vnd.tarno-brisvane";

TBrisvane::TBrisvane() : BApplication(APP_SIG), fMainForm(new TForm1)
{
    // The flag is set before the first Show, so that no close can slip past it.
    fMainForm->QuitAppOnClose = true;
    fMainForm->Show();
}

TBrisvane::~TBrisvane() = default;

void TBrisvane::MessageReceived(BMessage* message) { BApplication::MessageReceived(message); }

bool TBrisvane::QuitRequested()
{
    // Agrees without asking the open windows; the posted request is the one the
    // loop ends on if this answer is not already final.
    PostMessage(B_QUIT_REQUESTED);
    return true;
}

void TBrisvane::Pulse() {}

TForm1* TBrisvane::MainForm() const { return fMainForm; }
