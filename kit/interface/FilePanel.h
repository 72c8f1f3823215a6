// BFilePanel in its save mode: a window of its own with the current folder's
// path, a list of its folders and files that can be walked (".." goes up, a
// double click or Enter on a folder goes in, a click on a file takes its
// name), a name field holding the default name, and Cancel and Save.
//
// Save sends the target a copy of the panel's message (B_SAVE_REQUESTED by
// default) with "directory" (the folder's path), "name" and "path" (both
// joined), and hides the panel. When the name is already taken the panel asks
// first: the status line says so and the button becomes Replace; a second
// press replaces, any change of name or folder asks again. Cancel, Escape and
// the close box send B_CANCEL (with "old_what", the message's code) and hide
// the panel. A name that is empty or holds a '/' is refused in the status line.
//
// The panel opens in `directory`, else in the folder the last Save of this
// session went to, else in the home folder. Only the save mode is built: an
// open panel is made as a save panel. Call from any thread; the panel's window
// runs on its own thread. The panel may outlive its window (the application
// quits it): its calls then do nothing.
#pragma once

#include <SupportDefs.h>

#include <memory>
#include <string>

class BHandler;
class BMessage;
class BWindow;

enum file_panel_mode { B_OPEN_PANEL, B_SAVE_PANEL };

class BFilePanel {
public:
    BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BHandler* target = nullptr, const char* directory = nullptr,
               uint32 nodeFlavors = 0, bool allowMultipleSelection = false, BMessage* message = nullptr);
    virtual ~BFilePanel();
    BFilePanel(const BFilePanel&) = delete;
    BFilePanel& operator=(const BFilePanel&) = delete;

    void Show();
    void Hide();
    bool IsShowing() const;
    // The panel's window, for tests and placement; null once it has gone.
    BWindow* Window() const;

    // Where the answers go: the handler's looper receives them.
    void SetTarget(BHandler* target);
    // The message Save sends (copied; the panel keeps its own). Null restores B_SAVE_REQUESTED.
    void SetMessage(BMessage* message);
    void SetPanelDirectory(const char* directory);
    void GetPanelDirectory(std::string* directory) const;
    // The name in the name field.
    void SetSaveText(const char* text);
    file_panel_mode PanelMode() const { return B_SAVE_PANEL; }

    // The folder the last Save of this session went to (empty before the first).
    static std::string LastDirectory();

    struct Shared;

private:
    std::shared_ptr<Shared> fShared;
};
