/*
 * Builds the context menu of a list row or link and carries out the item chosen. A request message
 * reaches Handle, which looks its view up in the window, turns the row or link into a RowSubject
 * and passes that to Open. Open keeps the subject with its choices and gives the items messages
 * holding an index and the menu's number; a chosen one comes back through Handle to _Do, which
 * works from the kept subject rather than the list. An alert's signature needs a further round
 * trip: _OpenAlertSignature posts a query, and Handle opens the window when the reply arrives.
 */
#include "RowMenu.h"

#include "AnalystRequest.h"
#include "AnalystWindow.h"
#include "LinkView.h"
#include "MainItems.h"
#include "PivotLink.h"
#include "PivotRow.h"
#include "Settings.h"
#include "TCheckBox.h"
#include "TTextControl.h"
#include "wAlertDetails.h"
#include "wFind.h"

#include <AddressLookup.h>

#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <SeparatorItem.h>
#include <Window.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kUnknownSignature = "unknown signature ";
// A label longer than this (a signature's name) is cut, so that the menu stays on the screen.
constexpr size_t kLabelBytes = 60;

// The limit counts bytes, not characters. A text of exactly 60 bytes is returned unchanged; a cut
// one has at most 60 bytes before the ellipsis.
std::string Cut(std::string text)
{
    if (text.size() <= kLabelBytes)
        return text;
    // text[end] is the first byte to be dropped. If it continues a character, the end moves back
    // to that character's lead byte, so the character goes as a whole: with a two-byte character
    // at 59 and 60, end becomes 59 and 59 bytes stay.
    size_t end = kLabelBytes;
    // Not inside a UTF-8 sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text + "\u2026";
}

// rfind from position 0 can match at the start alone, so the phrase further inside a name does not
// count.
bool IsUnknownSignature(const std::string& name) { return name.rfind(kUnknownSignature, 0) == 0; }

std::string Text(const CLVEasyItem* row, int32 column)
{
    // A null row, as from a failed cast, reads as empty text, which Address then turns down.
    return row != nullptr ? std::string(row->ColumnText(column)) : std::string();
}

// The dotted quad a cell holds, or nothing (an empty cell, a stored number that is no address).
std::optional<std::string> Address(const std::string& text)
{
    // The parsed number is used just as a test; the text itself is what the pivots, labels and
    // search fields carry.
    if (!alerts::parseDottedQuad(text))
        return std::nullopt;
    return text;
}

alerts::Pivot AddressPivot(alerts::Role role, const std::string& address)
{
    alerts::Pivot pivot;
    pivot.kind = alerts::Pivot::Kind::Address;
    pivot.role = role;
    pivot.address = address;
    return pivot;
}

void AddAddress(RowSubject* subject, const std::string& address)
{
    // Source and destination can be the same host. It then has two pivots, one for each role, but
    // a single "Look Up" item.
    if (std::find(subject->addresses.begin(), subject->addresses.end(), address) == subject->addresses.end())
        subject->addresses.push_back(address);
}

// What Find is filled with for a tally's row.
FindFill LikePivot(const alerts::Pivot& pivot, const std::string& name)
{
    // Just the fields that belong to the pivot's kind are filled. A result left empty means that
    // RowChoices offers no "Find Alerts Like This".
    FindFill fill;
    switch (pivot.kind) {
    case alerts::Pivot::Kind::None: break;
    case alerts::Pivot::Kind::Address:
        (pivot.role == alerts::Role::Source ? fill.source : fill.destination) = pivot.address;
        break;
    // Rule numbers are preferred to the name: generator 1 with rule 2003 gives "sid:1:2003".
    // Without them the name is used, unless it is the unknown-signature text, which leaves the
    // field empty.
    case alerts::Pivot::Kind::Signature:
        if (pivot.signature.HasRule())
            fill.signature = "sid:" + std::to_string(*pivot.signature.gid) + ":" + std::to_string(*pivot.signature.sid);
        else if (!IsUnknownSignature(name))
            fill.signature = name;
        break;
    case alerts::Pivot::Kind::Port:
        // The protocol goes with the port, and OpenFilledFind turns it into the state of the
        // protocol boxes.
        fill.port = pivot.port;
        fill.protocol = pivot.protocol;
        break;
    case alerts::Pivot::Kind::Sensor: fill.sensor = pivot.sensor; break;
    }
    return fill;
}

// The view of the window that asks for a menu (a message's "source"), found among the window's
// views, so that a view gone since it asked is never touched; null for none of them.
BView* FindView(BView* parent, const void* wanted)
{
    // Depth first, comparing pointer values alone: wanted is not dereferenced, since the view it
    // once pointed to may have been deleted. A null parent ends the loop at once.
    for (int32 i = 0; parent != nullptr && i < parent->CountChildren(); ++i) {
        BView* child = parent->ChildAt(i);
        if (child == wanted)
            return child;
        if (BView* found = FindView(child, wanted))
            return found;
    }
    return nullptr;
}

template <class V> V* SourceView(BWindow* window, const BMessage* message)
{
    void* source = nullptr;
    // A message without a source, or with a null one, is answered like one whose view has gone.
    if (message->FindPointer("source", &source) != B_OK || source == nullptr)
        return nullptr;
    for (int32 i = 0; i < window->CountChildren(); ++i) {
        BView* top = window->ChildAt(i);
        // The cast is made on the view found in the tree, not on the message's pointer. A view of
        // another class gives null, so callers have one case to handle.
        if (BView* found = top == source ? top : FindView(top, source))
            return dynamic_cast<V*>(found);
    }
    return nullptr;
}

} // namespace

// Compared with a default FindFill, so a field added to the struct is counted here without a
// change.
bool FindFill::Empty() const { return *this == FindFill(); }

TwFind* OpenFilledFind(const BMessenger& mainWindow, const FindFill& fill, bool search)
{
    auto* find = new TwFind(mainWindow);
    // Show starts the window's own thread, so from here on its controls may be touched only while
    // its lock is held.
    find->Show();
    if (!find->Lock())
        return find;
    const std::pair<TTextControl<TwFind>*, const std::string*> fields[] = {{find->tcFindSignature, &fill.signature},
                                                                           {find->tcFindSource, &fill.source},
                                                                           {find->tcFindDestination, &fill.destination},
                                                                           {find->tcFindPort, &fill.port},
                                                                           {find->tcFindSensor, &fill.sensor},
                                                                           {find->tcFindFrom, &fill.from},
                                                                           {find->tcFindTo, &fill.to}};
    // An empty text leaves its control as the window made it, rather than clearing it.
    for (const auto& [control, text] : fields)
        if (!text->empty())
            control->SetText(text->c_str());
    if (!fill.protocol.empty()) {
        // One protocol alone: "Other" stands for whatever is neither TCP, UDP nor ICMP.
        const bool tcp = fill.protocol == "TCP", udp = fill.protocol == "UDP", icmp = fill.protocol == "ICMP";
        // All four boxes are written, because they start out checked and the ones not wanted have
        // to be turned off. A protocol such as "GRE" matches none of the three names and leaves
        // just "Other" on.
        find->cboxFindTCP->SetValue(tcp ? B_CONTROL_ON : B_CONTROL_OFF);
        find->cboxFindUDP->SetValue(udp ? B_CONTROL_ON : B_CONTROL_OFF);
        find->cboxFindICMP->SetValue(icmp ? B_CONTROL_ON : B_CONTROL_OFF);
        find->cboxFindOther->SetValue(!tcp && !udp && !icmp ? B_CONTROL_ON : B_CONTROL_OFF);
    }
    // Runs after the fields are filled and still under the lock, as a click on the button would
    // run in the window's thread.
    if (search)
        find->cbFindInvoked();
    find->Unlock();
    return find;
}

RowSubject DescribeRow(const ColumnListView* list, int32 index, int32 column)
{
    RowSubject subject;
    // An index with no row gives an empty subject, for which RowChoices returns no items.
    if (list == nullptr || list->ItemAt(index) == nullptr)
        return subject;
    list->AppendRowText(&subject.rowText, index);
    // The static cast relies on the list holding CLVListItem rows; the dynamic casts below then
    // tell the row classes apart.
    const auto* item = static_cast<const CLVListItem*>(list->ItemAt(index));
    // A menu asked for by keyboard passes column -1. cellText then stays unset and "Copy" is not
    // offered.
    if (column >= 0 && column < list->CountColumns())
        subject.cellText = list->CellText(index, column);
    if (const auto* alert = dynamic_cast<const MainItems*>(item)) {
        // The key is copied, so the menu's items still work if the row is removed while the menu
        // is open.
        subject.alert = alert->key;
        subject.signatureName = Text(alert, 1);
        if (!IsUnknownSignature(subject.signatureName))
            subject.like.signature = subject.signatureName;
        // In an alert row, column 1 holds the signature, 3 the source and 5 the destination; these
        // numbers must follow the list's column order. An address that does not parse is left out
        // of the pivots, the search and the look-ups alike.
        const auto source = Address(Text(alert, 3)), destination = Address(Text(alert, 5));
        if (source) {
            subject.pivots.push_back(AddressPivot(alerts::Role::Source, *source));
            subject.like.source = *source;
            AddAddress(&subject, *source);
        }
        if (destination) {
            subject.pivots.push_back(AddressPivot(alerts::Role::Destination, *destination));
            subject.like.destination = *destination;
            AddAddress(&subject, *destination);
        }
        return subject;
    }
    if (const auto* tally = dynamic_cast<const PivotRow*>(item)) {
        // A tally row that leads nowhere keeps its row and cell text, so it can still be copied.
        if (tally->pivot.kind == alerts::Pivot::Kind::None)
            return subject;
        subject.pivots.push_back(tally->pivot);
        subject.like = LikePivot(tally->pivot, Text(tally, 0));
        // RowChoices needs this name to label a signature that has no rule numbers.
        if (tally->pivot.kind == alerts::Pivot::Kind::Signature)
            subject.signatureName = Text(tally, 0);
        if (tally->pivot.kind == alerts::Pivot::Kind::Address)
            AddAddress(&subject, tally->pivot.address);
    }
    return subject;
}

RowSubject DescribeAddressRow(const ColumnListView* list, int32 index, int32 column, alerts::Role role)
{
    // DescribeRow supplies the texts for copying; the address in column 0 then adds a pivot, a
    // look-up and the search. Where column 0 holds no address, the plain description is returned.
    RowSubject subject = DescribeRow(list, index, column);
    const auto* row = dynamic_cast<const CLVEasyItem*>(list != nullptr ? list->ItemAt(index) : nullptr);
    if (const auto address = Address(Text(row, 0))) {
        alerts::Pivot pivot = AddressPivot(role, *address);
        subject.pivots.push_back(pivot);
        // Replaces what DescribeRow put there instead of adding to it.
        subject.like = LikePivot(pivot, *address);
        AddAddress(&subject, *address);
    }
    return subject;
}

std::vector<RowChoice> RowChoices(const RowSubject& subject, bool resolves)
{
    using Action = RowChoice::Action;
    // An alert row with two different addresses, a known signature and a clicked cell, in a window
    // that resolves names, gives: Alert Details, Source, Destination, Signature, Find, separator,
    // two look-ups, Resolve Names, separator, Copy Row, Copy.
    std::vector<RowChoice> choices;
    if (subject.alert)
        choices.push_back({Action::AlertDetails, "Alert Details"});
    // The addresses first, then the signature, then the searches: as the details window links them.
    auto addPivots = [&](bool addresses) {
        // Called twice over the same vector, for the addresses and then for the rest. The index
        // stored in the choice is the place in subject.pivots in both passes, so _Do finds the
        // right pivot whatever the order in the menu.
        for (size_t i = 0; i < subject.pivots.size(); ++i) {
            const alerts::Pivot& pivot = subject.pivots[i];
            if ((pivot.kind == alerts::Pivot::Kind::Address) != addresses)
                continue;
            // A signature without rule numbers is named by its name where the row has one.
            const bool byName = pivot.kind == alerts::Pivot::Kind::Signature && !pivot.signature.HasRule() &&
                                !subject.signatureName.empty() && !IsUnknownSignature(subject.signatureName);
            choices.push_back(
                {Action::Pivot, Cut(byName ? "Signature " + subject.signatureName : alerts::pivotTitle(pivot)), i});
        }
    };
    addPivots(true);
    if (subject.alert) {
        // An alert row has no signature pivot, as it knows the name but not the rule numbers,
        // hence an action of its own. "unknown signature 42" is labelled "Signature 42".
        const std::string& name = subject.signatureName;
        choices.push_back(
            {Action::AlertSignature,
             Cut("Signature " + (IsUnknownSignature(name) ? name.substr(std::strlen(kUnknownSignature)) : name))});
    }
    addPivots(false);
    if (!subject.like.Empty())
        choices.push_back({Action::FindLike, "Find Alerts Like This"});
    // Remembers where the look-up group begins. With 5 items before it and 2 look-ups the size is
    // 7, and the separator goes in at index 5; with nothing on one side there is none.
    const size_t opening = choices.size();
    for (size_t i = 0; i < subject.addresses.size(); ++i)
        choices.push_back({Action::LookUp, "Look Up " + subject.addresses[i], i});
    if (resolves && !subject.addresses.empty())
        choices.push_back({Action::ResolveNames, "Resolve Names"});
    // Inserting here moves later choices but not their which, since that counts addresses and not
    // menu items.
    if (choices.size() > opening && opening > 0)
        choices.insert(choices.begin() + long(opening), {Action::Separator, ""});
    // Added when there is something above and a copy item is sure to follow, so the menu neither
    // begins nor ends with a separator.
    if (!choices.empty() && (!subject.rowText.empty() || subject.cellText))
        choices.push_back({Action::Separator, ""});
    if (!subject.rowText.empty())
        choices.push_back({Action::CopyRow, "Copy Row"});
    if (subject.cellText)
        choices.push_back({Action::CopyCell, "Copy"});
    return choices;
}

RowMenu::RowMenu(BWindow* window, BMessenger mainWindow, std::function<void(const std::string&)> notice)
    : fWindow(window), fMain(std::move(mainWindow)), fNotice(std::move(notice))
{}

RowMenu::~RowMenu()
{
    // Open as the window goes, it leaves with the window's views.
    delete fMenu;
}

void RowMenu::Enable(ColumnListView* list)
{
    // Handle reads "source", "index", "where" and "keyboard" from the request that the list sends
    // with this code.
    if (list != nullptr)
        list->SetContextMenuMessage(new BMessage(kAsked));
}

bool RowMenu::Handle(BMessage* message)
{
    if (message == nullptr)
        return false;
    switch (message->what) {
    case kAsked: {
        auto* list = SourceView<ColumnListView>(fWindow, message);
        // The list may have gone between the request and now. The message still counts as taken,
        // so the window does not pass it on.
        if (list == nullptr)
            return true;
        const int32 index = message->GetInt32("index", -1);
        const bool keyboard = message->GetBool("keyboard", false);
        const BPoint where = message->GetPoint("where", BPoint());
        // "where" is in the list's own coordinates, which ColumnIndexAt uses; Open wants the
        // window's, hence the conversion below. With the keyboard no cell is pointed at.
        const int32 column = keyboard ? -1 : list->ColumnIndexAt(where.x);
        RowSubject subject = fDescribe ? fDescribe(list, index, column) : DescribeRow(list, index, column);
        Open(std::move(subject), list->ConvertToWindow(where), keyboard);
        return true;
    }
    case kLinkAsked: {
        auto* link = SourceView<PivotLink>(fWindow, message);
        if (link == nullptr)
            return true;
        // A link already holds its pivot, so neither DescribeRow nor the window's describer is
        // asked.
        const alerts::Pivot& pivot = link->Pivot();
        RowSubject subject;
        subject.pivots.push_back(pivot);
        // With no name to pass, a signature link without rule numbers fills nothing and gets no
        // "Find Alerts Like This".
        subject.like = LikePivot(pivot, "");
        if (pivot.kind == alerts::Pivot::Kind::Address) {
            AddAddress(&subject, pivot.address);
            // "Copy" on an address link gives the bare address, not the link's text with the role
            // in front.
            subject.cellText = pivot.address;
        } else {
            subject.cellText = link->Text();
        }
        Open(std::move(subject), link->ConvertToWindow(message->GetPoint("where", BPoint())),
             message->GetBool("keyboard", false));
        return true;
    }
    case kChosen: {
        // A missing choice is -1, which becomes a huge size_t and fails the size test. The menu's
        // number must match too, so that a late message from an earlier menu cannot act on the
        // present subject.
        const auto which = size_t(message->GetInt32("choice", -1));
        if (uint32(message->GetInt32("menu", 0)) == fOpened && which < fChoices.size())
            _Do(fChoices[which]);
        return true;
    }
    case kAnalystReply: {
        std::shared_ptr<AnalystRequest> request = AnalystRequest::Of(message);
        // Replies to requests made elsewhere in the window, and to one that was since replaced,
        // are left to the caller by returning false.
        if (request == nullptr || request != fSignature)
            return false;
        // Cleared before the answer is used, so the failure paths leave nothing pending; the local
        // pointer keeps the request alive.
        fSignature.reset();
        AnalystAnswer answer = request->TakeAnswer();
        if (answer.failure) {
            fNotice("The signature could not be read: " + TAnalystWindow::FailureText(*answer.failure));
            return true;
        }
        // The alert can be deleted after the list was filled, so an answer without rows is an
        // ordinary outcome and gets its own notice.
        if (answer.rows.empty() || answer.rows[0].count() == 0) {
            fNotice("This alert is no longer in the database.");
            return true;
        }
        // The query yields the alert's other pivots as well; those that are not signatures are
        // passed over.
        for (const alerts::Pivot& pivot : AlertPivotsOf(answer.rows[0]))
            if (pivot.kind == alerts::Pivot::Kind::Signature)
                OpenPivot(fMain, pivot);
        return true;
    }
    default: return false;
    }
}

void RowMenu::Open(RowSubject subject, BPoint where, bool keyboard)
{
    // A second request while the menu is up is dropped: replacing fSubject and fChoices now would
    // change what the visible items do.
    if (fMenu != nullptr && fMenu->IsOpen())
        return;
    // A closed menu is kept until the next one is opened or the RowMenu is destroyed.
    delete fMenu;
    fMenu = nullptr;
    fSubject = std::move(subject);
    fChoices = RowChoices(fSubject, fResolve != nullptr);
    // Raised before the items are made, so they carry the new number. The first menu is 1, which
    // the default of 0 for a missing "menu" field does not match.
    ++fOpened;
    fMenu = new BPopUpMenu("row");
    for (size_t i = 0; i < fChoices.size(); ++i) {
        // Separators take up an index in fChoices but have no message, so "choice" can be used
        // directly as an index there.
        if (fChoices[i].action == RowChoice::Action::Separator) {
            fMenu->AddItem(new BSeparatorItem());
            continue;
        }
        auto* message = new BMessage(kChosen);
        message->AddInt32("choice", int32(i));
        message->AddInt32("menu", int32(fOpened));
        fMenu->AddItem(new BMenuItem(fChoices[i].label.c_str(), message));
    }
    fMenu->Go(fWindow, fWindow->ConvertToScreen(where), keyboard);
}

void RowMenu::_Do(const RowChoice& choice)
{
    using Action = RowChoice::Action;
    // The range and presence tests repeat what RowChoices ensured, so a choice that does not fit
    // the subject does nothing.
    switch (choice.action) {
    case Action::AlertDetails:
        // A window deletes itself when it quits, so the pointer is not kept.
        if (fSubject.alert)
            (new TwAlertDetails(fMain, *fSubject.alert))->Show();
        return;
    case Action::AlertSignature: _OpenAlertSignature(); return;
    case Action::Pivot:
        if (choice.which < fSubject.pivots.size())
            OpenPivot(fMain, fSubject.pivots[choice.which]);
        return;
    case Action::FindLike: OpenFilledFind(fMain, fSubject.like, false); return;
    case Action::LookUp:
        // OpenLookUp returns a reason when it fails; success shows no notice.
        if (choice.which < fSubject.addresses.size())
            if (const auto why = OpenLookUp(fSubject.addresses[choice.which], fWindow))
                fNotice(*why);
        return;
    case Action::ResolveNames: {
        std::vector<uint32_t> addresses;
        for (const std::string& text : fSubject.addresses)
            if (const auto address = alerts::parseDottedQuad(text))
                addresses.push_back(*address);
        if (fResolve && !addresses.empty())
            fResolve(addresses);
        return;
    }
    case Action::CopyRow: ColumnListView::CopyText(fSubject.rowText); return;
    case Action::CopyCell:
        if (fSubject.cellText)
            ColumnListView::CopyText(*fSubject.cellText);
        return;
    case Action::Separator: return;
    }
}

void RowMenu::_OpenAlertSignature()
{
    if (!fSubject.alert)
        return;
    // The row names its signature; its numbers are the alert's, asked for on the main window's
    // connection as the details window asks them.
    if (fSignature != nullptr)
        fSignature->Cancel();
    // Replacing the pointer is what retires an earlier request: even if its reply still comes,
    // Handle compares it with fSignature and declines it. The statement takes the sensor and the
    // event, in that order, as text.
    fSignature = std::make_shared<AnalystRequest>(
        std::vector<alerts::Statement>{
            {alerts::kAlertPivotsSql, {std::to_string(fSubject.alert->sensor), std::to_string(fSubject.alert->event)}}},
        BMessenger(fWindow));
    // When posting fails no reply will come, so the request is dropped here and the user told at
    // once.
    if (!AnalystRequest::Post(fSignature, fMain)) {
        fSignature.reset();
        fNotice("The main window has closed: nothing can be read.");
    }
}
