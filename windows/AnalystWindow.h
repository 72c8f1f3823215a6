// TAnalystWindow: the base of the analyst windows (an alert's details, a source's history, Find, and
// the windows that come after them). It holds the one protocol by which they get rows: Ask posts a
// request to the main window and says in the window that it waits; the answer comes to Answered on
// the window's own thread, or a failure to ShowFailure; asking anew cancels the request still
// waiting, and so does closing the window, so the main window never runs a statement nobody will
// read and no answer ever reaches a window that has gone. It also builds the parts these windows
// share: lists (alert lists open an alert's details when a row is invoked), captions, labelled
// fields and the status line, in the look of the main window, the keys that save what a window
// lists: Ctrl+S its focused list's rows, Ctrl+Shift+S its alerts' packets, and every row's context
// menu (RowMenu).
//
// Like the About window: built hidden, shown by its opener, one more each time, its own thread,
// closed by its close box or with the application. Derived windows ask in Start, which runs once, at
// the first Show, with the window locked.
#pragma once

#include "AnalystRequest.h"
#include "Form.h"
#include "Layout.h"
#include "PacketSaver.h"
#include "RowMenu.h"
#include "RowSaver.h"
#include "TTextControl.h"

#include <AlertRow.h>
#include <Messenger.h>
#include <QueryFailure.h>
#include <Rows.h>
#include <Statement.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class BStringView;
class ColumnListView;

class TAnalystWindow : public TForm {
public:
    // The message of Ctrl+Shift+S, for a menu item that offers it.
    static constexpr uint32 kSavePackets = 'anSP';

    // mainWindow answers the window's requests.
    TAnalystWindow(const BMessenger& mainWindow, BRect frame, const char* title, window_look look);
    ~TAnalystWindow() override;

    void MessageReceived(BMessage* message) override;
    void FormShow() override;

    // Whether a request is waiting for its answer.
    bool Waiting() const { return fPending != nullptr; }
    // Whether an answer (rows or a failure) has been shown.
    bool Loaded() const { return fLoaded; }
    // The status line's text (empty for a window without one).
    std::string StatusText() const;
    // The main window, for the windows this one opens.
    const BMessenger& MainWindow() const { return fMain; }
    // The context menu of the rows of every list the window made (RowMenu.h).
    RowMenu& ContextMenu() { return fRowMenu; }

    // The kind-free text of a failure: "Not connected.", the status name and the server's first line,
    // "The request was cancelled.", or the status name and "out of memory while the rows were made".
    static std::string FailureText(const alerts::QueryFailure& failure);

protected:
    // Runs once, at the first Show, with the window locked: where a window asks for its rows.
    virtual void Start() {}
    // The rows of the request answered (its failure goes to ShowFailure instead).
    virtual void Answered(AnalystAnswer& answer) = 0;
    // Says why the request gave no rows; by default in the status line, as FailureText words it.
    virtual void ShowFailure(const alerts::QueryFailure& failure);
    // Shows a line in the status line (a window without one overrides it).
    virtual void ShowStatus(const std::string& text);
    // Says what became of something the user did in the window (a link that could not be opened, rows
    // saved); by default in the status line.
    virtual void ShowNotice(const std::string& text) { ShowStatus(text); }

    // Asks the main window to run the statements (or the request, made with ReplyTo() as its asker)
    // and shows `waiting` until the answer comes; a request still waiting is cancelled first. False,
    // and the status says so, when the main window has closed.
    bool Ask(std::vector<alerts::Statement> statements, const std::string& waiting);
    bool Ask(std::shared_ptr<AnalystRequest> request, const std::string& waiting);
    // Cancels the request waiting, if any: its answer will not be shown.
    void CancelRequest();
    BMessenger ReplyTo() const { return BMessenger(this); }

    // A list with these columns (sortable, both scroll bars), its container added to `parent` (null:
    // the window's view). The window releases its rows when it closes.
    ColumnListView* AddList(BRect frame, uint32 resizingMode, const std::vector<alerts::ColumnSpec>& columns,
                            BView* parent = nullptr);
    // A list of alerts: the alert row's columns, Description widened by `wider`, then `extra` columns.
    // Invoking a row (double click, Enter) opens the alert's details.
    ColumnListView* AddAlertList(BRect frame, uint32 resizingMode, float wider = 0,
                                 std::initializer_list<alerts::ColumnSpec> extra = {});
    BStringView* AddCaption(BRect frame, const char* text, uint32 resizingMode);
    // The status line: where Ask's waiting text, failures and results are said.
    BStringView* AddStatusLine(BRect frame, const char* text, uint32 resizingMode);
    // A labelled text field with the window's 10-pixel plain font, its label `divider` wide.
    template <class F>
    TTextControl<F>* AddField(F* form, BRect frame, const char* name, const char* label, const char* text,
                              float divider);

    // Appends a row for each alert row of `rows` (at most `most`): MainItems with the alert's key and
    // the list's texts, then the texts of the result's fields after the alert row, one column each.
    static void AddAlertRows(ColumnListView* list, const alerts::Rows& rows, int extraFields = 0,
                             size_t most = size_t(-1));
    // Appends a row of texts for each result row, made by `texts` from the row's values.
    template <class Texts> static void AddTextRows(ColumnListView* list, const alerts::Rows& rows, Texts texts);
    static void AddTextRow(ColumnListView* list, const std::vector<std::string>& texts);

    // Empties every list the window made and releases the rows.
    void EmptyLists();

    // The alerts "Save Packets…" (Ctrl+Shift+S) saves: by default those of the focused alert list
    // (else the window's first), as PacketSaver::ListKeys takes them.
    virtual std::vector<alerts::AlertKey> AlertsToSave() const;

private:
    void _Answer(const std::shared_ptr<AnalystRequest>& request);
    void _OpenAlert(BMessage* message);
    ColumnListView* _AddList(BRect frame, uint32 resizingMode, const std::vector<alerts::ColumnSpec>& columns,
                             BView* parent = nullptr);

    BMessenger fMain;
    std::shared_ptr<AnalystRequest> fPending;
    bool fStarted = false;
    bool fLoaded = false;
    BStringView* fStatus = nullptr;
    std::vector<ColumnListView*> fLists;
    std::vector<ColumnListView*> fAlertLists;
    // "Save Rows…" (Ctrl+S) of the focused list.
    RowSaver fSaver;
    // "Save Packets…" (Ctrl+Shift+S) of AlertsToSave.
    PacketSaver fPackets;
    RowMenu fRowMenu;
};

template <class F>
TTextControl<F>* TAnalystWindow::AddField(F* form, BRect frame, const char* name, const char* label, const char* text,
                                          float divider)
{
    constexpr uint32 kFlags = B_WILL_DRAW | B_NAVIGABLE;
    const BFont font = PlainFont(10);
    auto* control = new TTextControl<F>(frame, name, label, text, nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP, kFlags, form);
    View->AddChild(control);
    SetViewVisible(control, true);
    control->SetViewColor({216, 216, 216, 0});
    control->SetHighColor({0, 0, 0, 0});
    control->SetFont(&font, B_FONT_ALL);
    control->SetResizingMode(B_FOLLOW_NONE);
    control->SetDivider(divider);
    AlignTextControl(control, B_ALIGN_LEFT, B_ALIGN_LEFT);
    return control;
}

template <class Texts> void TAnalystWindow::AddTextRows(ColumnListView* list, const alerts::Rows& rows, Texts texts)
{
    for (int row = 0; row < rows.count(); ++row)
        AddTextRow(list, texts(rows, row));
}
