// TwFind: the "Find Alerts" window. Fields for a signature, addresses, a port,
// a sensor, a time range, the four protocols and a row limit; "Find" (also
// Enter in any field) reads them, names the first that cannot be read and
// gives it the focus, or asks the main window to run the one search statement
// on the connection and shows the rows it posts back, newest first. Made anew
// by each choice of "Find Alerts…"; the platform deletes it when it quits.
// Touches neither the connection nor the main window's controls.
#pragma once

#include "FindCriteria.h"
#include "Form.h"

#include <string>

namespace alerts {
struct FindStatement;
}

class ColumnListView;
class FindItem;
template <class T> class TButton;
template <class T> class TCheckBox;
template <class T> class TStringView;
template <class T> class TTextControl;

class TwFindView : public TFormView {
public:
    TwFindView(TForm* form, const char* name) : TFormView(form, name) {}
};

class TwFind : public TForm {
public:
    // mainWindow: where search requests go; it answers to this window.
    explicit TwFind(BLooper* mainWindow);
    ~TwFind() override;
    void MessageReceived(BMessage* message) override;
    // Enter in a field or a protocol box runs the search, as the default button would.
    void DispatchMessage(BMessage* message, BHandler* target) override;

    virtual void FormCreate();
    virtual void FormDestroy();
    virtual void cbFindInvoked();

    void _formInit();

    // What the fields hold now, as typed.
    alerts::FindFields fields() const;
    // The control that stands for a field (a protocol error focuses the TCP box).
    BView* fieldView(alerts::FindField field) const;
    // The status line's text.
    std::string statusText() const;

    TTextControl<TwFind>* tcFindSignature = nullptr;
    TTextControl<TwFind>* tcFindSource = nullptr;
    TTextControl<TwFind>* tcFindDestination = nullptr;
    TTextControl<TwFind>* tcFindPort = nullptr;
    TTextControl<TwFind>* tcFindSensor = nullptr;
    TTextControl<TwFind>* tcFindFrom = nullptr;
    TTextControl<TwFind>* tcFindTo = nullptr;
    TStringView<TwFind>* svFindProtocols = nullptr;
    TCheckBox<TwFind>* cboxFindTCP = nullptr;
    TCheckBox<TwFind>* cboxFindUDP = nullptr;
    TCheckBox<TwFind>* cboxFindICMP = nullptr;
    TCheckBox<TwFind>* cboxFindOther = nullptr;
    TTextControl<TwFind>* tcFindLimit = nullptr;
    TButton<TwFind>* cbFind = nullptr;
    ColumnListView* clvFind = nullptr;
    TStringView<TwFind>* svFindStatus = nullptr;

private:
    void _ShowStatus(const std::string& text);
    void _EmptyResults();
    void _OpenSelected();
    void _AskMainWindow(const alerts::FindStatement& statement);
    void _Answered(BMessage* message);

    BLooper* fMainWindow;
    int32 fLimit = alerts::kDefaultFindLimit; // of the search under way
    int64 fPending = 0;                       // the request under way; a late answer to an earlier one is dropped
    bigtime_t fAsked = 0;                     // when it was posted
};
