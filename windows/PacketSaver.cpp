#include "PacketSaver.h"

#include "AnalystRequest.h"
#include "AnalystWindow.h"
#include "FieldRows.h"
#include "MainItems.h"
#include "RowSaver.h"

#include <AlertPacket.h>
#include <PcapFile.h>

#include <ColumnListView.h>
#include <FilePanel.h>
#include <Message.h>
#include <ReplacingFile.h>
#include <Window.h>

#include <algorithm>
#include <ctime>
#include <span>
#include <unordered_set>

namespace {

// "1 packet", "2 packets".
std::string Count(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

PacketSaver::PacketSaver(BWindow* window, BMessenger mainWindow, std::function<void(const std::string&)> status)
    : fWindow(window), fMain(mainWindow), fStatus(std::move(status))
{}

PacketSaver::~PacketSaver()
{
    // The main window may be about to run this saver's statement: it need not.
    if (fRequest != nullptr)
        fRequest->Cancel();
}

std::string PacketSaver::DefaultName(int64 when) { return RowSaver::StampedName("alerts", when, ".pcap"); }

std::vector<alerts::AlertKey> PacketSaver::ListKeys(const ColumnListView* list)
{
    std::vector<alerts::AlertKey> keys;
    if (list == nullptr)
        return keys;
    auto add = [&](int32 from, int32 to) {
        for (int32 i = from; i <= to; ++i)
            if (const auto* row = dynamic_cast<const MainItems*>(list->ItemAt(i)))
                keys.push_back(row->key);
    };
    if (list->CountSelected() > 1)
        list->EachSelectedRun(add);
    else
        add(0, list->CountItems() - 1);
    return keys;
}

void PacketSaver::Save(std::vector<alerts::AlertKey> keys)
{
    if (Busy()) {
        fStatus("Still saving packets to " + fFile->Path() + ".");
        return;
    }
    // An alert listed twice gives one packet.
    struct Hash {
        size_t operator()(const alerts::AlertKey& k) const
        {
            return std::hash<int64_t>()(k.event) ^ (std::hash<int32_t>()(k.sensor) * 0x9e3779b97f4a7c15ULL);
        }
    };
    std::unordered_set<alerts::AlertKey, Hash> seen;
    fOffered.clear();
    for (const alerts::AlertKey& key : keys)
        if (seen.insert(key).second)
            fOffered.push_back(key);
    if (fOffered.empty()) {
        fStatus("No alerts to save as packets.");
        return;
    }
    if (fPanel == nullptr) {
        BMessage message(kSavePacketsTo);
        fPanel = std::make_unique<BFilePanel>(B_SAVE_PANEL, fWindow, nullptr, 0, false, &message);
    }
    fPanel->SetSaveText(DefaultName(int64(std::time(nullptr))).c_str());
    fPanel->Show();
}

bool PacketSaver::Saved(BMessage* message)
{
    if (message == nullptr)
        return false;
    if (message->what == kSavePacketsTo) {
        const char* path = message->GetString("path", nullptr);
        if (path != nullptr && !fOffered.empty() && !Busy())
            _Start(path);
        return true;
    }
    if (message->what == kAnalystReply) {
        std::shared_ptr<AnalystRequest> request = AnalystRequest::Of(message);
        if (request == nullptr || request != fRequest)
            return false;
        _Answered(request);
        return true;
    }
    return false;
}

void PacketSaver::_Start(const std::string& path)
{
    fKeys = std::move(fOffered);
    fOffered.clear();
    fNext = 0;
    fWritten = fWithoutIp = fGone = fIncomplete = 0;
    fFile = std::make_unique<kit::ReplacingFile>(path);
    if (fFile->Fd() < 0) {
        _Fail(kit::ReplacingFile::Message(fFile->Error(), path));
        return;
    }
    fPcap = std::make_unique<alerts::PcapFile>(fFile->Fd());
    if (fPcap->Error() != 0) {
        _Fail(kit::ReplacingFile::Message(fPcap->Error(), path));
        return;
    }
    _AskNext();
}

void PacketSaver::_AskNext()
{
    const std::size_t count = std::min(alerts::kPacketsPerStatement, fKeys.size() - fNext);
    const std::span<const alerts::AlertKey> keys(fKeys.data() + fNext, count);
    fRequest = std::make_shared<AnalystRequest>(alerts::packetStatements(keys), BMessenger(fWindow));
    if (!AnalystRequest::Post(fRequest, fMain)) {
        fRequest.reset();
        _Fail("the main window has closed: nothing can be read");
        return;
    }
    fStatus("Saving packets: " + std::to_string(fNext) + " of " + std::to_string(fKeys.size()) + " alerts\u2026");
}

void PacketSaver::_Answered(const std::shared_ptr<AnalystRequest>& request)
{
    fRequest.reset();
    AnalystAnswer answer = request->TakeAnswer();
    if (answer.failure) {
        _Fail(TAnalystWindow::FailureText(*answer.failure));
        return;
    }
    if (answer.rows.size() < 2) {
        _Fail("the database gave no rows");
        return;
    }
    const std::size_t asked = std::min(alerts::kPacketsPerStatement, fKeys.size() - fNext);
    const alerts::PacketBatch batch = alerts::buildAlertPackets(FieldRowsOf(answer.rows[0]),
                                                                FieldRowsOf(answer.rows[1]));
    answer = AnalystAnswer();
    const std::size_t found = batch.packets.size() + batch.withoutIp;
    fGone += asked > found ? asked - found : 0;
    fWithoutIp += batch.withoutIp;
    fIncomplete += batch.incomplete;
    for (const alerts::AlertPacket& packet : batch.packets) {
        if (!fPcap->Write(packet)) {
            _Fail(kit::ReplacingFile::Message(fPcap->Error(), fFile->Path()));
            return;
        }
        ++fWritten;
    }
    fNext += asked;
    if (fNext < fKeys.size())
        _AskNext();
    else
        _Finish();
}

void PacketSaver::_Finish()
{
    const std::string path = fFile->Path();
    std::string said;
    if (fWritten == 0) {
        // Nothing to write: whatever stood under the name stays.
        fFile->Discard();
        said = "No packets were saved";
    } else {
        if (const int error = fPcap->Finish(); error != 0)
            fFile->Fail(error);
        if (const int error = fFile->Commit(); error != 0) {
            _Fail(kit::ReplacingFile::Message(error, path));
            return;
        }
        said = "Saved " + Count(fWritten, "packet", "packets") + " to " + path;
    }
    if (fWithoutIp > 0)
        said += "; left out " + Count(fWithoutIp, "alert", "alerts") + " without an IP header";
    if (fGone > 0)
        said += (fWithoutIp > 0 ? " and " : "; left out ") + Count(fGone, "alert", "alerts") +
                " no longer in the database";
    if (fIncomplete > 0)
        said += "; " + Count(fIncomplete, "packet lacks", "packets lack") + " what did not decode or fit";
    fStatus(said + ".");
    fPcap.reset();
    fFile.reset();
    fKeys.clear();
}

void PacketSaver::_Fail(const std::string& why)
{
    fPcap.reset();
    fFile.reset();
    fKeys.clear();
    fStatus("The packets could not be saved: " + why);
}
