// PacketSaver: "Save Packets…" of a window that lists alerts. Save opens the save panel (one per
// window, made at the first Save) with a name for the time ("alerts-2027-01-02-1522.pcap") for the
// alerts given then; once the panel answers, the main window is asked for their rows (the alerts
// with their headers and payloads in one statement, their options in another, the keys as array
// parameters, kPacketsPerStatement alerts at a time) and the packets rebuilt from them go to a
// capture file under a temporary name, renamed over the chosen one once whole. The window's
// status line says how far it has come, then what was written and what was left out (alerts
// without an IP header, alerts no longer in the database, parts that did not decode), or why
// nothing was. A window that closes cancels what it asked for and leaves no file behind.
//
// Window's thread only. The window hands Saved every message it does not take itself: the
// panel's answer and the main window's answers to this saver's requests.
#pragma once

#include <AlertRow.h>
#include <Messenger.h>
#include <SupportDefs.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AnalystRequest;
class BFilePanel;
class BMessage;
class BWindow;
class ColumnListView;
namespace alerts {
class PcapFile;
}
namespace kit {
class ReplacingFile;
}

// The panel's message to the window.
enum : uint32 { kSavePacketsTo = 'svPk' };

class PacketSaver {
public:
    // `mainWindow` runs the statements (the main window names itself); `status` shows a line in
    // the window's status line.
    PacketSaver(BWindow* window, BMessenger mainWindow, std::function<void(const std::string&)> status);
    ~PacketSaver();

    // Opens the panel for these alerts; with none, or while a save is under way, says why not.
    void Save(std::vector<alerts::AlertKey> keys);
    // Takes the panel's answer and the answers to this saver's requests; false for any other message.
    bool Saved(BMessage* message);
    // Whether a save is under way (asked, not yet all written).
    bool Busy() const { return fFile != nullptr; }

    // The file name offered at the local time `when` (seconds since the epoch).
    static std::string DefaultName(int64 when);
    // A list's alerts: the keys of its selected rows in the list's order, or of all its rows when
    // one or none is selected; rows that are no alert are skipped.
    static std::vector<alerts::AlertKey> ListKeys(const ColumnListView* list);

private:
    void _Start(const std::string& path);
    void _AskNext();
    void _Answered(const std::shared_ptr<AnalystRequest>& request);
    void _Finish();
    void _Fail(const std::string& why);

    BWindow* fWindow;
    BMessenger fMain;
    std::function<void(const std::string&)> fStatus;
    std::unique_ptr<BFilePanel> fPanel;
    std::vector<alerts::AlertKey> fOffered; // the alerts of the open panel
    // The save under way.
    std::vector<alerts::AlertKey> fKeys;
    std::size_t fNext = 0;
    std::unique_ptr<kit::ReplacingFile> fFile;
    std::unique_ptr<alerts::PcapFile> fPcap;
    std::shared_ptr<AnalystRequest> fRequest;
    std::size_t fWritten = 0, fWithoutIp = 0, fGone = 0, fIncomplete = 0;
};
