/*
 * Saves a list's rows to a file the user picks, in two steps joined by a message. Save remembers
 * the list and shows the panel with a suggested name; the panel's answer reaches the window, which
 * hands it to Saved, and the rows are read and written there. The list must therefore outlive the
 * panel's answer, and the rows written are those it holds at that moment.
 */
#include "RowSaver.h"

#include <CLVColumn.h>
#include <ColumnListView.h>
#include <FilePanel.h>
#include <Message.h>
#include <RowFile.h>
#include <Window.h>

#include <cctype>
#include <ctime>

RowSaver::RowSaver(BWindow* window, std::function<void(const std::string&)> status)
    : fWindow(window), fStatus(std::move(status))
{}

RowSaver::~RowSaver() = default;

std::string RowSaver::DefaultName(const ColumnListView* list, int64 when)
{
    std::string stem = "rows";
    if (list != nullptr && list->CountColumns() > 0) {
        const CLVColumn* first = list->ColumnAt(0);
        const std::string title = first->GetLabel() != nullptr ? first->GetLabel() : "";
        // An alert list begins with the sensor's column.
        if (title == "SID")
            stem = "alerts";
        else if (!title.empty()) {
            // A title such as "Source Port" becomes "source-ports": letters and digits in lower
            // case, a dash for any other byte, and an s at the end.
            stem.clear();
            for (char c : title)
                stem += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(static_cast<unsigned char>(c)))
                                                                    : '-';
            stem += "s";
        }
    }
    return StampedName(stem, when, ".csv");
}

std::string RowSaver::StampedName(const std::string& stem, int64 when, const char* extension)
{
    const std::time_t t = std::time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    // The stamp goes down to the minute, so two saves within one minute are offered the same name.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M", &local);
    return stem + "-" + stamp + extension;
}

void RowSaver::Save(ColumnListView* list)
{
    if (list == nullptr)
        return;
    // Saved takes the list from here, so a Save while the panel is open redirects it to the new
    // list.
    fList = list;
    if (fPanel == nullptr) {
        BMessage message(kSaveRowsTo);
        fPanel = std::make_unique<BFilePanel>(B_SAVE_PANEL, fWindow, nullptr, 0, false, &message);
    }
    fPanel->SetSaveText(DefaultName(list, int64(std::time(nullptr))).c_str());
    fPanel->Show();
}

bool RowSaver::Saved(BMessage* message)
{
    if (message == nullptr || message->what != kSaveRowsTo)
        return false;
    const char* path = message->GetString("path", nullptr);
    const char* name = message->GetString("name", "");
    // The message was meant for this class, so it is taken even when there is nothing to write.
    if (path == nullptr || fList == nullptr)
        return true;
    const kit::RowTable table = kit::ListTable(fList);
    // A large list shows how far it has come, now and then.
    bigtime_t shown = system_time();
    auto progress = [&](size_t done, size_t total) {
        // system_time counts microseconds: a line at most every 0.2 seconds, and none for a quick
        // save. The window's thread is busy writing, so it has to redraw itself here for the line
        // to appear.
        if (system_time() - shown > 200000) {
            shown = system_time();
            fStatus("Saving rows: " + std::to_string(done) + " of " + std::to_string(total) + "\u2026");
            fWindow->UpdateIfNeeded();
        }
        return true;
    };
    const kit::RowFileResult result = kit::WriteRowFile(path, kit::FormatForName(name), table, progress);
    if (result.ok())
        fStatus("Saved " + std::to_string(result.rows) + (result.rows == 1 ? " row to " : " rows to ") + path);
    else
        fStatus("The rows could not be saved: " + result.message);
    return true;
}
