// TForm1: the main window of Brisvane: its layout (Form1.cpp), its behaviour, and
// the operations that fill it from the database: buildSQL (QueryBuilder.cpp), the
// connection (Connection.cpp), the loaders (TopDetectionsLoader.cpp,
// AlertListLoader.cpp) and the hourly statistics (HourlyStatistics.cpp). They ask
// alerts/ for query texts, rows and failure reports; the controls are theirs.
// Every handler runs on the window's thread with the window locked.
#pragma once

#include "Connection.h"
#include "ConsoleModel.h"
#include "Form.h"
#include "Settings.h"

#include <SupportDefs.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class BMessage;
class RowMenu;
class RowSaver;
class PacketSaver;
class BMessageRunner;
class BStatusBar;
class BStringView;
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
    // The window's keys: F5, Ctrl+R and Ctrl+Enter refresh as the Refresh button does; Enter in
    // Server connects as the Connect button does.
    void DispatchMessage(BMessage* message, BHandler* target) override;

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
    // Saves the focused list's rows (the alert list unless Top Detections has the focus): File's
    // "Save Rows…", Ctrl+S.
    virtual void mSaveRowsInvoked();
    // Saves the alert list's selected alerts (all when one or none is selected) as a capture file
    // of their packets: File's "Save Packets…", Ctrl+Shift+S.
    virtual void mSavePacketsInvoked();
    // The View menu's "Live" (Ctrl+L): turns Live on or off. While on, the window checks every two
    // seconds for what changed and shows it as Refresh would.
    virtual void mLiveInvoked();
    // Opens one more "Summary" window (the View menu's first item).
    virtual void mSummaryInvoked();

    // Non-virtual operations. buildSQL gives the query text, the text "None",
    // or nothing when the row limit is not valid.
    void _formInit();
    std::optional<std::string> buildSQL(int32 kind, const char* rowLimit);
    void AddBigCLVItems(ColumnListView* list);
    void AddCLVItems(ColumnListView* list);

    // Settings remembered between runs (Settings.h). The application applies what it loaded and turns
    // keeping them on (`path` empty: the usual file); from then on a successful connection and the
    // window's closing save the server, the window's frame and the lists' columns and sort.
    void ApplySettings(const Settings& settings);
    Settings CurrentSettings() const;
    void KeepSettings(const std::string& path = std::string());
    void rememberServer(const char* host);
    // Takes what the Preferences window saved (kPrefsSave) and answers it.
    void savePreferences(const BMessage* message);
    bool QuitRequested() override;
    // Live: whether it is on, and how many alerts came above the rows in view since the list was
    // last at its top (the line under the list says so).
    bool IsLive() const { return fLiveRunner != nullptr; }
    int32 NewAlerts() const { return fNewAlerts; }
    // The message of Live's timer; one check (for tests: what a tick does).
    static constexpr uint32 kLiveTick = 'lvTk';
    void liveCheck();
    // Sets the count of the new-alerts line (0: the line is empty).
    void setNewAlerts(int32 count);
    // Forgets what the window has shown: the next Refresh loads everything.
    void forgetShown() { fModel.reset(); }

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
    TMenuItem<TForm1>* mSaveRows = nullptr;
    TMenuItem<TForm1>* mSavePackets = nullptr;
    TMenu<TForm1>* mEdit = nullptr;
    TMenuItem<TForm1>* mPrefs = nullptr;
    TMenuItem<TForm1>* mFind = nullptr;
    TMenu<TForm1>* mView = nullptr;
    TMenuItem<TForm1>* mSummary = nullptr;
    TMenuItem<TForm1>* mLive = nullptr;
    BStringView* svNewAlerts = nullptr;

private:
    // Refresh, by a click (live false) or by Live's timer: reads what changed since the last one
    // when the model can follow it, everything otherwise.
    void refresh(bool live);
    // A full load; in a snapshot, kept for later steps with the marks of that snapshot (read
    // after the statements when none are given).
    void loadAll(std::optional<alerts::DatabaseMarks> marks, bool& inSnapshot);
    // A step of the model; false when it could not be made (then nothing was shown of it).
    bool loadStep(const alerts::DatabaseMarks& marks, bool& inSnapshot);
    void showTopFromModel();
    void showListChange(const alerts::ConsoleModel::ListChange& change, const alerts::Rows& rows);
    // What the hourly bars show of the hour rows (hour, count, date), with the trace lines.
    void showHourly(const alerts::Rows& result);
    void startLive();
    void stopLive(const char* why);
    void showReady();

    alerts::ConsoleModel fModel;
    uint64_t fModelGeneration = 0;
    // The last full load read rows the model cannot follow.
    bool fModelUnreadable = false;
    // What a full load keeps for the model while it fills the lists.
    bool fCapture = false;
    std::optional<alerts::Rows> fTopRows, fHourRows;
    std::vector<alerts::ConsoleModel::ListRow> fListRows;
    bool fListRowsRead = true;
    std::unique_ptr<BMessageRunner> fLiveRunner;
    bigtime_t fLastCheck = 0;
    int32 fNewAlerts = 0;

private:
    void _saveSettings();
    Settings fSettings; // as loaded, with what changed since
    bool fKeepSettings = false;
    std::string fSettingsPath;

    std::unique_ptr<RowSaver> fSaver;
    std::unique_ptr<PacketSaver> fPackets;

public:
    // The context menu of both lists' rows (RowMenu.h).
    std::unique_ptr<RowMenu> fRowMenu;
};
