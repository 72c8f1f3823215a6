#include "AnalystWindow.h"

#include "FreeMemory.h"
#include "LinkView.h"
#include "MainItems.h"
#include "wAlertDetails.h"

#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <StringView.h>

#include <algorithm>
#include <new>

namespace {

constexpr rgb_color kPanelGrey = {216, 216, 216, 255};
constexpr rgb_color kBlack = {0, 0, 0, 0};
constexpr uint32 kListFlags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE;
// A row of an alert list was invoked; "list" tells which of the window's alert lists.
constexpr uint32 kOpenAlert = 'anOA';
// Ctrl+S: save the focused list's rows.
constexpr uint32 kSaveRowsAsked = 'anSR';

class TextRow : public CLVEasyItem {
public:
    explicit TextRow(const std::vector<std::string>& texts) : CLVEasyItem(0, false, false, 20.0f)
    {
        for (size_t column = 0; column < texts.size(); ++column)
            SetColumnContent(int32(column), texts[column].c_str(), true, false);
    }
};

} // namespace

TAnalystWindow::TAnalystWindow(const BMessenger& mainWindow, BRect frame, const char* title, window_look look)
    : TForm(frame, title, look, B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE, false),
      fMain(mainWindow),
      fSaver(this, [this](const std::string& text) { ShowNotice(text); }),
      fPackets(this, mainWindow, [this](const std::string& text) { ShowNotice(text); }),
      fRowMenu(this, mainWindow, [this](const std::string& text) { ShowNotice(text); })
{
    // The window keeps copies of the shortcuts' messages.
    BMessage saveRows(kSaveRowsAsked), savePackets(kSavePackets);
    AddShortcut('S', B_COMMAND_KEY, &saveRows);
    AddShortcut('S', B_COMMAND_KEY | B_SHIFT_KEY, &savePackets);
    View = new TFormView(this, "AnalystView");
    View->SetViewColor(kPanelGrey);
    View->SetHighColor(kBlack);
    View->SetFont(be_plain_font, B_FONT_ALL);
}

TAnalystWindow::~TAnalystWindow()
{
    // The main window may be waiting on this window's statement: it stops now.
    CancelRequest();
    // The lists do not delete their rows, and the window is about to delete the lists.
    EmptyLists();
    // What the window held was freed on its own thread, whose free memory the allocator keeps
    // unless asked: a window that showed a large alert would leave the process that much bigger.
    GiveBackFreeMemory();
}

void TAnalystWindow::FormShow()
{
    // Show runs on the thread that opened this window while the window's own thread may already take
    // the answer: the request is made with the window locked.
    if (!Lock())
        return;
    if (!fStarted) {
        fStarted = true;
        Start();
    }
    Unlock();
}

std::string TAnalystWindow::FailureText(const alerts::QueryFailure& failure)
{
    switch (failure.kind) {
    case alerts::FailureKind::NotConnected: return "Not connected.";
    case alerts::FailureKind::Cancelled: return "The request was cancelled.";
    case alerts::FailureKind::OutOfMemory: return failure.status + ": out of memory while the rows were made";
    case alerts::FailureKind::Server: break;
    }
    return failure.message.empty() ? failure.status : failure.status + ": " + failure.message;
}

void TAnalystWindow::ShowFailure(const alerts::QueryFailure& failure) { ShowStatus(FailureText(failure)); }

void TAnalystWindow::ShowStatus(const std::string& text)
{
    if (fStatus != nullptr)
        fStatus->SetText(text.c_str());
}

std::string TAnalystWindow::StatusText() const { return fStatus != nullptr ? fStatus->Text() : ""; }

bool TAnalystWindow::Ask(std::vector<alerts::Statement> statements, const std::string& waiting)
{
    return Ask(std::make_shared<AnalystRequest>(std::move(statements), ReplyTo()), waiting);
}

bool TAnalystWindow::Ask(std::shared_ptr<AnalystRequest> request, const std::string& waiting)
{
    CancelRequest();
    if (!AnalystRequest::Post(request, fMain)) {
        ShowStatus("The main window has closed: nothing can be read.");
        return false;
    }
    fPending = std::move(request);
    ShowStatus(waiting);
    return true;
}

void TAnalystWindow::CancelRequest()
{
    if (fPending == nullptr)
        return;
    fPending->Cancel();
    fPending.reset();
}

void TAnalystWindow::MessageReceived(BMessage* message)
{
    // The packets' requests are the saver's own, apart from the window's, and so are the menu's.
    if (fPackets.Saved(message) || fRowMenu.Handle(message))
        return;
    if (message != nullptr && message->what == kAnalystReply) {
        _Answer(AnalystRequest::Of(message));
        return;
    }
    if (message != nullptr && message->what == kOpenAlert) {
        _OpenAlert(message);
        return;
    }
    if (message != nullptr && message->what == kLinkLaunchFailed) {
        ShowNotice(message->GetString("text", ""));
        return;
    }
    if (message != nullptr && message->what == kSaveRowsAsked) {
        auto* focused = dynamic_cast<ColumnListView*>(CurrentFocus());
        fSaver.Save(focused != nullptr ? focused : fLists.empty() ? nullptr : fLists.front());
        return;
    }
    if (message != nullptr && message->what == kSavePackets) {
        fPackets.Save(AlertsToSave());
        return;
    }
    if (fSaver.Saved(message))
        return;
    TForm::MessageReceived(message);
}

std::vector<alerts::AlertKey> TAnalystWindow::AlertsToSave() const
{
    if (fAlertLists.empty())
        return {};
    const auto found = std::find(fAlertLists.begin(), fAlertLists.end(), CurrentFocus());
    return PacketSaver::ListKeys(found != fAlertLists.end() ? *found : fAlertLists.front());
}

void TAnalystWindow::_Answer(const std::shared_ptr<AnalystRequest>& request)
{
    // An answer to a request replaced or cancelled since is not shown.
    if (request == nullptr || request != fPending)
        return;
    fPending.reset();
    fLoaded = true;
    AnalystAnswer answer = request->TakeAnswer();
    if (answer.failure) {
        ShowFailure(*answer.failure);
        return;
    }
    try {
        Answered(answer);
    } catch (const std::bad_alloc&) {
        // Running out of memory fails this window alone: what it made is given back.
        EmptyLists();
        ShowFailure({alerts::FailureKind::OutOfMemory, "PGRES_FATAL_ERROR", {}});
    }
    // The rows as the server gave them go now, and the copies made of them went already.
    answer = AnalystAnswer();
    GiveBackFreeMemory();
}

void TAnalystWindow::_OpenAlert(BMessage* message)
{
    const size_t which = size_t(message->GetInt32("list", -1));
    if (which >= fAlertLists.size())
        return;
    if (auto* row = dynamic_cast<MainItems*>(fAlertLists[which]->ItemAt(message->GetInt32("index", -1))))
        (new TwAlertDetails(fMain, row->key))->Show();
}

ColumnListView* TAnalystWindow::_AddList(BRect frame, uint32 resizingMode,
                                         const std::vector<alerts::ColumnSpec>& columns, BView* parent)
{
    CLVContainerView* container = nullptr;
    auto* list = new ColumnListView(frame, &container, nullptr, resizingMode, kListFlags, B_MULTIPLE_SELECTION_LIST,
                                    true, true, true, true, B_FANCY_BORDER, be_plain_font);
    for (const alerts::ColumnSpec& c : columns)
        list->AddColumn(new CLVColumn(c.label, c.width, 0x801, 20));
    list->SetSortFunction(CLVEasyItem::CompareItems);
    RowMenu::Enable(list);
    if (parent != nullptr)
        parent->AddChild(container);
    else
        View->AddChild(container);
    fLists.push_back(list);
    return list;
}

ColumnListView* TAnalystWindow::AddList(BRect frame, uint32 resizingMode,
                                        const std::vector<alerts::ColumnSpec>& columns, BView* parent)
{
    return _AddList(frame, resizingMode, columns, parent);
}

ColumnListView* TAnalystWindow::AddAlertList(BRect frame, uint32 resizingMode, float wider,
                                             std::initializer_list<alerts::ColumnSpec> extra)
{
    std::vector<alerts::ColumnSpec> columns(std::begin(alerts::kAlertListColumns), std::end(alerts::kAlertListColumns));
    columns[1].width += wider;
    columns.insert(columns.end(), extra.begin(), extra.end());
    ColumnListView* list = _AddList(frame, resizingMode, columns);
    auto* invoked = new BMessage(kOpenAlert);
    invoked->AddInt32("list", int32(fAlertLists.size()));
    list->SetInvocationMessage(invoked);
    fAlertLists.push_back(list);
    return list;
}

BStringView* TAnalystWindow::AddCaption(BRect frame, const char* text, uint32 resizingMode)
{
    auto* caption = new BStringView(frame, nullptr, text, resizingMode);
    BFont bold(be_bold_font);
    bold.SetSize(11);
    caption->SetFont(&bold);
    View->AddChild(caption);
    return caption;
}

BStringView* TAnalystWindow::AddStatusLine(BRect frame, const char* text, uint32 resizingMode)
{
    fStatus = new BStringView(frame, "svStatus", text, resizingMode);
    View->AddChild(fStatus);
    return fStatus;
}

void TAnalystWindow::AddAlertRows(ColumnListView* list, const alerts::Rows& rows, int extraFields, size_t most)
{
    const size_t count = std::min(size_t(rows.count()), most);
    for (size_t row = 0; row < count; ++row) {
        const char* values[alerts::kAlertRowFields];
        rows.texts(int(row), values);
        auto* item = new MainItems(values);
        for (int extra = 0; extra < extraFields; ++extra) {
            const int field = int(alerts::kAlertRowFields) + extra;
            if (field < rows.fields())
                item->SetColumnContent(int32(alerts::kAlertListColumnCount) + extra, rows.text(int(row), field), true,
                                       false);
        }
        if (!list->AddItem(item))
            delete item;
    }
}

void TAnalystWindow::AddTextRow(ColumnListView* list, const std::vector<std::string>& texts)
{
    auto* row = new TextRow(texts);
    if (!list->AddItem(row))
        delete row;
}

void TAnalystWindow::EmptyLists()
{
    for (ColumnListView* list : fLists)
        EmptyAndRelease(list);
}
