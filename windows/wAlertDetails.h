// TwAlertDetails: one alert as the analyst reads it: its signature, sensor,
// headers, payload dump and references, in one read-only, selectable text view
// (Ctrl-A, Ctrl-C copy it as text), the references also as links opened with the
// preferred application for "text/html". The text view uses the fixed font
// throughout, so the payload's hex dump keeps its columns.
//
// Like the About window: built hidden, shown by its opener, one more each time,
// its own thread, closed by its close box or with the application. Its data comes
// from the main window (AnalystRequest), asked for when it is first shown.
#pragma once

#include "Form.h"

#include <SupportDefs.h>

#include <string>
#include <vector>

class BLooper;
class BScrollView;
class BStringView;
class BTextView;
struct AnalystReply;

class TwAlertDetailsView : public TFormView {
public:
    TwAlertDetailsView(TForm* form, const char* name) : TFormView(form, name) {}
};

class TwAlertDetails : public TForm {
public:
    // mainWindow answers the window's request; sid and cid name the alert.
    TwAlertDetails(BLooper* mainWindow, int64 sid, int64 cid);
    ~TwAlertDetails() override;
    void MessageReceived(BMessage* message) override;
    void FormShow() override;

    // Shows the rows of a reply (the main window's answer; tests post their own).
    void ShowReply(const AnalystReply& reply);

    const std::string& Sensor() const { return fSid; }
    const std::string& Event() const { return fCid; }
    // The id of the request this window waits for (0 before it is shown).
    int64 PendingRequest() const { return fPending; }
    // Whether the answer to its request has been shown (rows or a failure).
    bool Loaded() const { return fLoaded; }

    BTextView* tvDetails = nullptr;
    // One per reference that has an address, in the text's order.
    std::vector<BStringView*> links;

private:
    // Posts the window's request to the main window (the window locked).
    void _Request();

    BScrollView* fScroll = nullptr;
    BLooper* fMain;
    std::string fSid;
    std::string fCid;
    int64 fPending = 0;
    bool fLoaded = false;
};
