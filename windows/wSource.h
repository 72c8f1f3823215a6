// TwSource: where one source address has been: its latest 100 alerts (the alert
// list's columns, sortable; invoking a row opens its details), the destinations it
// sent to and the signatures it raised, each with its count. Its data comes from the
// main window (AnalystRequest), asked for when it is first shown.
//
// Like the About window: built hidden, shown by its opener, one more each time, its
// own thread, closed by its close box or with the application.
#pragma once

#include "Form.h"

#include <SupportDefs.h>

#include <string>

class BLooper;
class BStringView;
class ColumnListView;
struct AnalystReply;

class TwSourceView : public TFormView {
public:
    TwSourceView(TForm* form, const char* name) : TFormView(form, name) {}
};

class TwSource : public TForm {
public:
    // mainWindow answers the window's request and opens nothing itself; the
    // address is the dotted quad of the top-detections row.
    TwSource(BLooper* mainWindow, const std::string& address);
    ~TwSource() override;
    void MessageReceived(BMessage* message) override;
    void FormShow() override;

    void ShowReply(const AnalystReply& reply);
    int64 PendingRequest() const { return fPending; }
    // Whether the answer to its request has been shown (rows or a failure).
    bool Loaded() const { return fLoaded; }

    ColumnListView* clvAlerts = nullptr;
    ColumnListView* clvDestinations = nullptr;
    ColumnListView* clvSignatures = nullptr;
    // What the window has read, or why it has not.
    BStringView* svStatus = nullptr;

private:
    // Posts the window's request to the main window (the window locked).
    void _Request();

    BLooper* fMain;
    std::string fAddress;
    int64 fPending = 0;
    bool fLoaded = false;
};
