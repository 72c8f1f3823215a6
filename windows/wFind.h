// TwFind: the "Find Alerts" window. Fields for a signature, addresses, a port,
// a sensor, a time range, the four protocols and a row limit; "Find" (also
// Enter in any field) reads them, names the first that cannot be read and
// gives it the focus, or asks the main window to run the search (FindRequest:
// the small tables first, then the one alert statement they call for) on the
// connection and shows the rows it posts back, newest first. Made anew
// by each choice of "Find Alerts…"; the platform deletes it when it quits.
// Touches neither the connection nor the main window's controls.
#pragma once

#include "AnalystWindow.h"
#include "FindCriteria.h"

#include <string>

class BStringView;
class ColumnListView;
template <class T> class TButton;
template <class T> class TCheckBox;
template <class T> class TStringView;
template <class T> class TTextControl;

class TwFind : public TAnalystWindow {
public:
    // mainWindow: where search requests go; it answers to this window.
    explicit TwFind(const BMessenger& mainWindow);
    ~TwFind() override;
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
    BStringView* svFindStatus = nullptr;

    // Shows the search's rows (tests hand in their own).
    void Answered(AnalystAnswer& answer) override;

protected:
    void ShowFailure(const alerts::QueryFailure& failure) override;

private:
    int32 fLimit = alerts::kDefaultFindLimit; // of the search under way
    bigtime_t fAsked = 0;                     // when it was posted
};
