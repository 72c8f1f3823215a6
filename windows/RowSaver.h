// RowSaver: "Save Rows…" of a window with lists. Save opens the save panel (one per window, made at
// the first Save) with a name for the list and the time ("alerts-2027-01-02-1522.csv"); the panel's
// answer comes back to the window as a message that Saved takes, which writes the list's selected
// rows, or all of them when one or none is selected, as CSV or tab-separated text by the name's
// extension. The list is the one that had the focus when Save was chosen (else the window's first);
// the window says in its status line what was written, or why not. Window's thread only.
#pragma once

#include <SupportDefs.h>

#include <functional>
#include <memory>
#include <string>

class BFilePanel;
class BMessage;
class BWindow;
class ColumnListView;

// The panel's message to the window.
enum : uint32 { kSaveRowsTo = 'svRw' };

class RowSaver {
public:
    // `status` shows a line in the window's status line.
    RowSaver(BWindow* window, std::function<void(const std::string&)> status);
    ~RowSaver();

    // Opens the panel for `list` (which stays the window's until the answer comes).
    void Save(ColumnListView* list);
    // Takes the panel's answer (kSaveRowsTo); false for any other message.
    bool Saved(BMessage* message);

    // The file name offered for a list, at the local time `when` (seconds since the epoch):
    // "alerts-2027-01-02-1522.csv" for an alert list, else after its first column's title.
    static std::string DefaultName(const ColumnListView* list, int64 when);
    // "<stem>-2027-01-02-1522<extension>" at the local time `when`.
    static std::string StampedName(const std::string& stem, int64 when, const char* extension);

private:
    BWindow* fWindow;
    std::function<void(const std::string&)> fStatus;
    std::unique_ptr<BFilePanel> fPanel;
    ColumnListView* fList = nullptr;
};
