/*
 * Runs a save dialog in a window of its own and reports the outcome to a target by message; it
 * writes no file itself. The panel object and the window meet in one shared, mutex-guarded block.
 * Panel calls store settings there and, once the window's thread runs, post it a code, so the
 * views are then worked on from that thread. In the window, user actions arrive as messages: Enter
 * lists a folder, Save checks the name and may ask about replacing, and Save or Cancel posts an
 * answer and hides the window. Either side can go first, so both hold the block by shared pointer.
 */
#include "FilePanel.h"

#include "Button.h"
#include "ListView.h"
#include "ScrollView.h"
#include "StringItem.h"
#include "StringView.h"
#include "TextControl.h"
#include "Window.h"

#include <AppDefs.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The codes down to kNameChanged come from the window's own controls. The last four are posted by
// BFilePanel, possibly from another thread.
enum : uint32 {
    kSave = 'fpSV',
    kCancel = 'fpCN',
    kOpenEntry = 'fpOE',
    kSelectEntry = 'fpSE',
    kNameChanged = 'fpNC',
    kSync = 'fpSY',
    kShow = 'fpSH',
    kHide = 'fpHD',
    kQuitNow = 'fpQT',
};

// Guards sLastDirectory, which all panels in the process share although each window saves from its
// own thread.
std::mutex sLastLock;
std::string sLastDirectory;

// Takes HOME only when it names an existing directory, then the working directory, then "/", so
// the result is never empty.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    std::error_code error;
    if (home != nullptr && *home != '\0' && fs::is_directory(home, error))
        return home;
    const fs::path here = fs::current_path(error);
    return error ? std::string("/") : here.string();
}

bool LessNoCase(const std::string& a, const std::string& b)
{
    // Compares byte by byte. The cast matters: bytes of UTF-8 names above 127 can be negative as
    // char, and tolower is undefined for such values.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

class PanelWindow;

// What the panel and its window share: the window while it lives, the answers' target and
// message, and the settings the window shows.
struct BFilePanel::Shared {
    // Guards the fields below. It is not recursive, so Sync, Enter, Send and SetShowing, which
    // lock it themselves, must be called without it held.
    std::mutex lock;
    PanelWindow* window = nullptr;
    // Set by the first Show, which starts the window's thread. Until then a posted message would
    // have no thread to handle it.
    bool shownOnce = false;
    // A copy of the window's visibility, so IsShowing can answer from any thread without asking
    // the window.
    bool showing = false;
    // Not owned: a plain pointer to the handler that gets the answers.
    BHandler* target = nullptr;
    std::unique_ptr<BMessage> message;
    std::string directory; // the folder shown
    std::string saveText;  // the name to put in the field at the next sync (empty: keep)
};

class PanelWindow : public BWindow {
public:
    PanelWindow(std::shared_ptr<BFilePanel::Shared> shared)
        : BWindow(BRect(120, 100, 579, 439), "Save", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
          fShared(std::move(shared))
    {
        BView* panel = new BView(Bounds(), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
        panel->SetViewColor(216, 216, 216);
        AddChild(panel);
        fPath = new BStringView(BRect(10, 8, 449, 24), "folder", "");
        panel->AddChild(fPath);
        fList = new BListView(BRect(12, 32, 433, 236), "entries", B_SINGLE_SELECTION_LIST, B_FOLLOW_NONE);
        fList->SetInvocationMessage(new BMessage(kOpenEntry));
        fList->SetSelectionMessage(new BMessage(kSelectEntry));
        panel->AddChild(new BScrollView("entries scroll", fList, B_FOLLOW_NONE, 0, false, true));
        // The name field and the Save button carry the same code, so both end in Save() with the
        // same checks.
        fName = new BTextControl(BRect(10, 250, 449, 270), "name", "Name:", "", new BMessage(kSave));
        fName->SetModificationMessage(new BMessage(kNameChanged));
        fName->SetDivider(50);
        panel->AddChild(fName);
        fStatus = new BStringView(BRect(10, 278, 449, 294), "status", "");
        panel->AddChild(fStatus);
        auto* cancel = new BButton(BRect(279, 304, 359, 328), "cancel", "Cancel", new BMessage(kCancel));
        panel->AddChild(cancel);
        fSave = new BButton(BRect(369, 304, 449, 328), "save", "Save", new BMessage(kSave));
        panel->AddChild(fSave);
        SetDefaultButton(fSave);
        // Comes last because it fills the views made above. It takes the shared lock, so whoever
        // creates the window must not hold it.
        Sync();
    }

    ~PanelWindow() override
    {
        std::lock_guard<std::mutex> l(fShared->lock);
        // Clearing the pointer makes later calls on the panel do nothing instead of reaching a
        // deleted window.
        if (fShared->window == this)
            fShared->window = nullptr;
        fShared->showing = false;
    }

    void DispatchMessage(BMessage* message, BHandler* target) override
    {
        const char* bytes = nullptr;
        // Escape is caught here, before the focused view gets the key, so it cancels even while
        // the name is being typed.
        if (message->what == B_KEY_DOWN && message->FindString("bytes", &bytes) == B_OK && bytes != nullptr &&
            bytes[0] == B_ESCAPE) {
            Cancel();
            return;
        }
        BWindow::DispatchMessage(message, target);
    }

    bool QuitRequested() override
    {
        // The close box cancels and hides; the application's quit goes around this.
        Cancel();
        return false;
    }

    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
        case kSave: Save(); break;
        case kCancel: Cancel(); break;
        // A message without an index gives -1, which OpenEntry ignores.
        case kOpenEntry: OpenEntry(message->GetInt32("index", -1)); break;
        case kSelectEntry: {
            // Uses the selection as it is now, which may be none. Folders are passed over so that
            // walking the list keeps the typed name.
            const int32 index = fList->CurrentSelection();
            if (index >= 0 && size_t(index) < fEntries.size() && !fEntries[size_t(index)].folder)
                SetName(fEntries[size_t(index)].name, false);
            break;
        }
        case kNameChanged: Unconfirm(); break;
        case kSync: Sync(); break;
        case kShow:
            // Testing IsHidden first keeps Show and Hide calls paired when the same request
            // arrives twice.
            if (IsHidden())
                Show();
            SetShowing(true);
            break;
        case kHide: HideIfShown(); break;
        // Calls Quit directly, since QuitRequested would only cancel and hide.
        case kQuitNow: Quit(); break;
        default: BWindow::MessageReceived(message); break;
        }
    }

    // Shows what the shared settings say: the folder (read again) and a new name.
    void Sync()
    {
        std::string directory, name;
        {
            std::lock_guard<std::mutex> l(fShared->lock);
            directory = fShared->directory;
            // The swap also empties the shared text, so a later sync for a new folder does not
            // overwrite what the user has typed since.
            name.swap(fShared->saveText);
        }
        if (!name.empty())
            SetName(name, true);
        if (!Enter(directory)) {
            // Somewhere to be, with the reason kept in sight.
            const std::string why = fStatus->Text();
            if (Enter(HomeFolder()))
                fStatus->SetText(why.c_str());
        }
        fName->MakeFocus(true);
    }

private:
    struct Entry {
        std::string name;
        bool folder;
    };

    void SetShowing(bool showing)
    {
        std::lock_guard<std::mutex> l(fShared->lock);
        fShared->showing = showing;
    }

    void HideIfShown()
    {
        if (!IsHidden())
            Hide();
        SetShowing(false);
    }

    // Puts `name` in the field; with `selectBase`, its part before the extension is selected.
    void SetName(const std::string& name, bool selectBase)
    {
        fName->SetText(name.c_str());
        // With selectBase, "notes.txt" selects 0 to 5 and "a.tar.gz" 0 to 5, up to the last dot.
        // ".profile" has its dot at 0, so all 8 characters are selected.
        const size_t dot = name.rfind('.');
        const int32 end = selectBase && dot != std::string::npos && dot > 0 ? int32(dot) : int32(name.size());
        fName->TextView()->Select(0, end);
        Unconfirm();
    }

    // Lists a folder; false (and the status line says why) when it cannot be read.
    bool Enter(const std::string& folder)
    {
        std::error_code error;
        // Resolves links and dot parts, so that going up later leads to the real parent. An empty
        // folder means the home folder.
        const fs::path path = fs::weakly_canonical(fs::path(folder.empty() ? HomeFolder() : folder), error);
        std::vector<Entry> folders, files;
        // With this option a folder that denies reading lists as empty, while a missing one or a
        // plain file sets the error.
        fs::directory_iterator it(error ? fs::path(folder) : path, fs::directory_options::skip_permission_denied,
                                  error);
        // Leaves before anything is replaced, so the old folder and its list stay in use.
        if (error) {
            fStatus->SetText(("Cannot open the folder " + folder + ": " + error.message()).c_str());
            return false;
        }
        for (const fs::directory_iterator end; it != end; it.increment(error)) {
            if (error)
                break;
            const std::string name = it->path().filename().string();
            if (name.empty() || name[0] == '.')
                continue; // hidden
            std::error_code kindError;
            (it->is_directory(kindError) ? folders : files).push_back(Entry{name, it->is_directory(kindError)});
        }
        auto byName = [](const Entry& a, const Entry& b) { return LessNoCase(a.name, b.name); };
        std::sort(folders.begin(), folders.end(), byName);
        std::sort(files.begin(), files.end(), byName);

        fFolder = path.string();
        {
            std::lock_guard<std::mutex> l(fShared->lock);
            // Lets GetPanelDirectory report the folder the user has walked to.
            fShared->directory = fFolder;
        }
        // The list holds plain pointers to items that fItems owns, so it must drop them before
        // they are destroyed.
        fList->MakeEmpty();
        fItems.clear();
        fEntries.clear();
        // "/" counts as its own parent, so has_parent_path alone would give the root a ".." entry.
        if (path.has_parent_path() && path != path.root_path())
            fEntries.push_back(Entry{"..", true});
        fEntries.insert(fEntries.end(), folders.begin(), folders.end());
        fEntries.insert(fEntries.end(), files.begin(), files.end());
        // Adds one list item per entry in the same order, so a list index is also an index into
        // fEntries. Opening and selecting rely on this.
        for (const Entry& entry : fEntries) {
            fItems.push_back(std::make_unique<BStringItem>((entry.folder ? entry.name + "/" : entry.name).c_str()));
            fList->AddItem(fItems.back().get());
        }
        fPath->SetText(fFolder.c_str());
        fStatus->SetText("");
        Unconfirm();
        return true;
    }

    void OpenEntry(int32 index)
    {
        if (index < 0 || size_t(index) >= fEntries.size())
            return;
        // A copy, because Enter rebuilds fEntries.
        const Entry entry = fEntries[size_t(index)];
        if (!entry.folder) {
            // SetName drops any earlier confirmation, so opening an existing file from the list
            // asks about replacing each time.
            SetName(entry.name, false);
            Save();
            return;
        }
        // From "/home/a", ".." leads to "/home" and "docs" to "/home/a/docs".
        const fs::path next = entry.name == ".." ? fs::path(fFolder).parent_path() : fs::path(fFolder) / entry.name;
        Enter(next.string());
    }

    void Unconfirm()
    {
        // With no question pending the status line is left alone, so a refusal or an error stays
        // readable.
        if (fConfirmed.empty())
            return;
        fConfirmed.clear();
        fSave->SetLabel("Save");
        fStatus->SetText("");
    }

    // A refusal in the status line; the question about replacing is off.
    void Refuse(const std::string& why)
    {
        // Must come before the new text, since it may clear the status line.
        Unconfirm();
        fStatus->SetText(why.c_str());
    }

    void Save()
    {
        const std::string name = fName->Text();
        if (name.empty() || name == "." || name == "..") {
            Refuse("Type a name to save under.");
            return;
        }
        if (name.find('/') != std::string::npos) {
            Refuse("A name cannot hold \"/\".");
            return;
        }
        const std::string path = (fs::path(fFolder) / name).string();
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (fs::is_directory(status)) {
            Refuse("\"" + name + "\" is a folder.");
            return;
        }
        // The whole path is compared. For an existing "/home/a/x.txt" the first press stores that
        // path and returns; the second finds it equal and goes on. Another name or folder gives a
        // different path and a new question.
        if (fs::exists(status) && fConfirmed != path) {
            fConfirmed = path;
            fSave->SetLabel("Replace");
            fStatus->SetText(("A file named \"" + name + "\" is already here. Replace it?").c_str());
            return;
        }
        {
            std::lock_guard<std::mutex> l(sLastLock);
            sLastDirectory = fFolder;
        }
        BMessage answer(B_SAVE_REQUESTED);
        {
            std::lock_guard<std::mutex> l(fShared->lock);
            // Replaces the default answer, code included, with a copy of the panel's message. The
            // block ends before Send, which takes the same lock.
            if (fShared->message != nullptr)
                answer = *fShared->message;
        }
        answer.AddString("directory", fFolder);
        answer.AddString("name", name);
        answer.AddString("path", path);
        Send(&answer);
        // Puts the button back to "Save" for the next time the panel is shown.
        Unconfirm();
        HideIfShown();
    }

    void Cancel()
    {
        BMessage answer(B_CANCEL);
        {
            std::lock_guard<std::mutex> l(fShared->lock);
            // Carries the code Save would have sent, so a target serving several panels can tell
            // which request was cancelled.
            answer.AddInt32("old_what",
                            int32(fShared->message != nullptr ? fShared->message->what : uint32(B_SAVE_REQUESTED)));
        }
        Send(&answer);
        Unconfirm();
        HideIfShown();
    }

    void Send(BMessage* answer)
    {
        BHandler* target = nullptr;
        {
            std::lock_guard<std::mutex> l(fShared->lock);
            target = fShared->target;
        }
        // With no target, or a handler that belongs to no looper, the answer is dropped.
        if (target != nullptr && target->Looper() != nullptr)
            target->Looper()->PostMessage(answer, target);
    }

    std::shared_ptr<BFilePanel::Shared> fShared;
    BStringView* fPath;
    BListView* fList;
    BTextControl* fName;
    BStringView* fStatus;
    BButton* fSave;
    std::string fFolder;
    std::string fConfirmed; // the path whose replacement was asked about
    std::vector<Entry> fEntries;
    std::vector<std::unique_ptr<BStringItem>> fItems;
};

BFilePanel::BFilePanel(file_panel_mode /*mode*/, BHandler* target, const char* directory, uint32 /*nodeFlavors*/,
                       bool /*allowMultipleSelection*/, BMessage* message)
    : fShared(std::make_shared<Shared>())
{
    fShared->target = target;
    if (message != nullptr)
        fShared->message = std::make_unique<BMessage>(*message);
    if (directory != nullptr && *directory != '\0')
        fShared->directory = directory;
    else if (std::string last = LastDirectory(); !last.empty())
        fShared->directory = last;
    else
        fShared->directory = HomeFolder();
    auto* window = new PanelWindow(fShared);
    // Taken only now because the window's constructor locks it too, through Sync; holding it
    // earlier would deadlock.
    std::lock_guard<std::mutex> l(fShared->lock);
    fShared->window = window;
}

BFilePanel::~BFilePanel()
{
    // While this is held the window cannot finish its destructor, so the pointer stays good
    // between the null test and the post. Show and Hide rely on the same rule.
    std::unique_lock<std::mutex> l(fShared->lock);
    PanelWindow* window = fShared->window;
    if (window == nullptr)
        return;
    if (fShared->shownOnce) {
        // Its own thread quits it (the close box would only hide it).
        window->PostMessage(kQuitNow);
        return;
    }
    // Never shown: no thread, so it goes here (its destructor takes the shared lock).
    l.unlock();
    window->Quit();
}

void BFilePanel::Show()
{
    std::lock_guard<std::mutex> l(fShared->lock);
    if (fShared->window == nullptr)
        return;
    // The first Show is called directly, as no thread is there yet to take kShow. It also sets
    // showing at once; later it changes when the window handles the message.
    if (!fShared->shownOnce) {
        fShared->shownOnce = true;
        fShared->showing = true;
        fShared->window->Show();
        return;
    }
    fShared->window->PostMessage(kShow);
}

void BFilePanel::Hide()
{
    std::lock_guard<std::mutex> l(fShared->lock);
    // Before the first Show there is nothing to hide.
    if (fShared->window != nullptr && fShared->shownOnce)
        fShared->window->PostMessage(kHide);
}

bool BFilePanel::IsShowing() const
{
    std::lock_guard<std::mutex> l(fShared->lock);
    return fShared->window != nullptr && fShared->showing;
}

BWindow* BFilePanel::Window() const
{
    std::lock_guard<std::mutex> l(fShared->lock);
    return fShared->window;
}

void BFilePanel::SetTarget(BHandler* target)
{
    std::lock_guard<std::mutex> l(fShared->lock);
    fShared->target = target;
}

void BFilePanel::SetMessage(BMessage* message)
{
    std::lock_guard<std::mutex> l(fShared->lock);
    // Swapped under the lock because Save and Cancel read the message on the window's thread.
    fShared->message = message != nullptr ? std::make_unique<BMessage>(*message) : nullptr;
}

void BFilePanel::SetPanelDirectory(const char* directory)
{
    std::lock_guard<std::mutex> l(fShared->lock);
    // Null is stored as an empty string, which Enter takes as the home folder.
    fShared->directory = directory != nullptr ? directory : "";
    if (fShared->window != nullptr && fShared->shownOnce)
        fShared->window->PostMessage(kSync);
}

// The pointer must not be null. The answer is the last folder set or entered, whichever came
// later.
void BFilePanel::GetPanelDirectory(std::string* directory) const
{
    std::lock_guard<std::mutex> l(fShared->lock);
    *directory = fShared->directory;
}

void BFilePanel::SetSaveText(const char* text)
{
    std::unique_lock<std::mutex> l(fShared->lock);
    // Null becomes empty, which the next sync takes as "keep the name in the field".
    fShared->saveText = text != nullptr ? text : "";
    if (fShared->window == nullptr)
        return;
    if (fShared->shownOnce) {
        fShared->window->PostMessage(kSync);
        return;
    }
    // Not running yet: the window takes it now.
    PanelWindow* window = fShared->window;
    // Sync takes this lock itself, so it is released first.
    l.unlock();
    window->Sync();
}

std::string BFilePanel::LastDirectory()
{
    std::lock_guard<std::mutex> l(sLastLock);
    return sLastDirectory;
}
