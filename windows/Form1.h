// TForm1: the main window of Brisvane: its layout (Form1.cpp), its behaviour, and
// the operations that fill it from the database: buildSQL (QueryBuilder.cpp), the
// connection (Connection.cpp), the loaders (TopDetectionsLoader.cpp,
// AlertListLoader.cpp) and the hourly statistics (HourlyStatistics.cpp). They ask
// alerts/ for query texts, rows and failure reports; the controls are theirs.
// Every handler runs on the window's thread with the window locked.
#pragma once

#include "Connection.h"
#include "Form.h"

#include <SupportDefs.h>

#include <optional>
#include <string>

class BMessage;
class BStatusBar;
class ColumnListView;
template <class T> class TBox;
template <class T> class TStatusBar;
template <class T> class TCheckBox;
template <class T> class TButton;
template <class T> class TTextView;
template <class T> class TTextControl;
template <class T> class TMenu;
template <class T> class TMenuItem;

class TForm1View : public TFormView {
public:
    TForm1View(TForm* form, const char* name) : TFormView(form, name) {}
};

class TForm1 : public TForm {
public:
    TForm1();
    ~TForm1() override;
    void MessageReceived(BMessage* message) override;

    virtual void FormCreate();
    virtual void FormDestroy();
    virtual void serverConnect(const char* host, const char* dbName);
    virtual void getData(const alerts::Session& connection, const char* sql);
    virtual void statusProperties(BStatusBar* bar, int32 count, int32 total);
    virtual void formatStatusText(BStatusBar* bar, const char* hourText);
    virtual void cboxTCPChecked(bool checked);
    virtual void cboxUDPChecked(bool checked);
    virtual void cboxICMPChecked(bool checked);
    virtual void cbRefreshInvoked();
    virtual void cbConnectInvoked();
    virtual void cboxPortScansChecked(bool checked);
    virtual void tcRowsKeyDown(const char* bytes, int32 numBytes);
    virtual void mAboutInvoked();
    virtual void mQuitInvoked();
    virtual void mPrefsInvoked();
    virtual void topDetections();
    virtual void calculateHourly();
    // Opens one more "Find Alerts" window (the Edit menu's last item).
    virtual void mFindInvoked();
    // Opens one more "Summary" window (the View menu's first item).
    virtual void mSummaryInvoked();

    // Non-virtual operations. buildSQL gives the query text, the text "None",
    // or nothing when the row limit is not valid.
    void _formInit();
    std::optional<std::string> buildSQL(int32 kind, const char* rowLimit);
    void AddBigCLVItems(ColumnListView* list);
    void AddCLVItems(ColumnListView* list);

    ColumnListView* clvTop = nullptr;
    ColumnListView* clvAlerts = nullptr;
    TBox<TForm1>* boxAlert = nullptr;
    TStatusBar<TForm1>* sb1 = nullptr;
    TStatusBar<TForm1>* sb4 = nullptr;
    TStatusBar<TForm1>* sb3 = nullptr;
    TStatusBar<TForm1>* sb5 = nullptr;
    TStatusBar<TForm1>* sb2 = nullptr;
    TBox<TForm1>* Box2 = nullptr;
    TCheckBox<TForm1>* cboxTCP = nullptr;
    TCheckBox<TForm1>* cboxUDP = nullptr;
    TCheckBox<TForm1>* cboxICMP = nullptr;
    TButton<TForm1>* cbRefresh = nullptr;
    TBox<TForm1>* Box11 = nullptr;
    TButton<TForm1>* cbConnect = nullptr;
    TCheckBox<TForm1>* cboxPortScans = nullptr;
    TTextView<TForm1>* tvStatus = nullptr;
    TTextControl<TForm1>* tcRows = nullptr;
    TTextControl<TForm1>* tcServerName = nullptr;
    TMenu<TForm1>* mFile = nullptr;
    TMenuItem<TForm1>* mAbout = nullptr;
    TMenuItem<TForm1>* mQuit = nullptr;
    TMenu<TForm1>* mEdit = nullptr;
    TMenuItem<TForm1>* mPrefs = nullptr;
    TMenuItem<TForm1>* mFind = nullptr;
    TMenu<TForm1>* mView = nullptr;
    TMenuItem<TForm1>* mSummary = nullptr;
};
