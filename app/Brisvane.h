// TBrisvane: the application object. Its constructor builds the main window on
// the thread that runs main, marks it as the window whose closing quits the
// application, and shows it. It does not own the main window: the platform
// deletes a window when it quits.
#pragma once

#include <Application.h>

class TForm1;

// The application signature; the resource "BEOS:APP_SIG" holds the same text.
extern const char* const APP_SIG;

class TBrisvane : public BApplication {
public:
    TBrisvane();
    ~TBrisvane() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;
    void Pulse() override;
    // The main window asked to close while its thread may wait on the server: the query in
    // flight is cancelled, so that the window can close.
    void WindowCloseRequested(BLooper* window) override;

    virtual TForm1* MainForm() const;

private:
    TForm1* fMainForm;
};
