// RowMenu: the context menu of a list's row (a click of the secondary button, Shift+F10 or the
// Menu key), listing what that row can open: "Alert Details", "Source A.B.C.D", "Destination
// A.B.C.D", "Signature …", a port's or sensor's search, "Find Alerts Like This" (a Find window
// filled with the row's signature, addresses or port, not yet searched), "Look Up A.B.C.D" and
// "Resolve Names" where the window shows names, "Copy Row", and "Copy" for the cell under the
// pointer. Only what the row has is listed.
//
// What a row is (RowSubject) comes from its class: an alert row (MainItems), a tally's row
// (PivotRow), a Top Detections row (an address in column 0), or what a window says of its own rows.
// RowChoices makes the items of a subject, a pure function. A window holds one RowMenu, gives it
// its lists (Enable), and hands it every message first (Handle): the list's request opens the menu
// at the row, the item's message does what it says in the window's thread.
#pragma once

#include <AlertRow.h>
#include <History.h>

#include <Messenger.h>
#include <Point.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AnalystRequest;
class BMessage;
class BPopUpMenu;
class BWindow;
class ColumnListView;
class TwFind;

// What a Find window is filled with; an empty text leaves its field empty, an empty protocol
// leaves every protocol box checked.
struct FindFill {
    std::string signature, source, destination, port, protocol, sensor, from, to;

    bool Empty() const;
    bool operator==(const FindFill&) const = default;
};
// Opens a Find window filled so, its requests answered by mainWindow; with search, searched.
TwFind* OpenFilledFind(const BMessenger& mainWindow, const FindFill& fill, bool search);

// What a row holds that its menu offers (a link, such as the details window's "Source A.B.C.D", is
// one too: its pivot and its text).
struct RowSubject {
    // An alert row: its key opens its details, and its signature (named by signatureName, found from
    // the key) its Signature window.
    std::optional<alerts::AlertKey> alert;
    std::string signatureName;
    // The windows it opens besides, in order (an address in its role, a signature, a search).
    std::vector<alerts::Pivot> pivots;
    // What "Find Alerts Like This" fills in (nothing offered when empty).
    FindFill like;
    // The addresses it holds (dotted quads), for Look Up and Resolve Names.
    std::vector<std::string> addresses;
    // "Copy Row" and "Copy": the row's text as Ctrl+C copies it (none: no "Copy Row"), and the
    // cell's (none: no "Copy").
    std::string rowText;
    std::optional<std::string> cellText;
};

// A row of a list as its menu sees it: an alert row, a tally's row, an address in column 0 (Top
// Detections), else only its text. column: the cell under the pointer (-1: none).
RowSubject DescribeRow(const ColumnListView* list, int32 index, int32 column);
// The same for a row whose column 0 is an address in a role (Top Detections: a source).
RowSubject DescribeAddressRow(const ColumnListView* list, int32 index, int32 column, alerts::Role role);

// One item of the menu.
struct RowChoice {
    enum class Action {
        AlertDetails,
        AlertSignature,
        Pivot,
        FindLike,
        LookUp,
        ResolveNames,
        CopyRow,
        CopyCell,
        Separator
    };
    Action action;
    std::string label;
    size_t which = 0; // the pivot (Pivot) or the address (LookUp)

    bool operator==(const RowChoice&) const = default;
};
// The items for a subject; with resolves, "Resolve Names" for a subject with addresses.
std::vector<RowChoice> RowChoices(const RowSubject& subject, bool resolves);

class RowMenu {
public:
    // A list's request, a link's (PivotLink.h: "source", "where", "keyboard") and the items' messages.
    enum : uint32 { kAsked = 'rmAs', kLinkAsked = 'rmLk', kChosen = 'rmCh' };

    // window: where the menu opens and its items act; mainWindow answers the windows opened;
    // notice says in the window what became of an item (a look-up that could not be opened).
    RowMenu(BWindow* window, BMessenger mainWindow, std::function<void(const std::string&)> notice);
    ~RowMenu();

    // The list's rows have the menu from now on; "list" (a number of the window's choosing) comes
    // back to describe (below).
    static void Enable(ColumnListView* list);
    // "Resolve Names" is offered for a row with addresses when the window shows names: it hands them
    // to `resolve` (which asks ResolveNames and shows the answers). Not offered while unset.
    void SetResolver(std::function<void(const std::vector<uint32_t>& addresses)> resolve)
    {
        fResolve = std::move(resolve);
    }
    // How the window describes a row (DescribeRow when unset).
    void SetDescriber(std::function<RowSubject(ColumnListView* list, int32 index, int32 column)> describe)
    {
        fDescribe = std::move(describe);
    }

    // Takes the list's request (opens the menu), an item's message (does what it says) and the
    // answer about an alert's signature; false for any other message.
    bool Handle(BMessage* message);
    // Opens the menu for a subject at a point of the window (window coordinates).
    void Open(RowSubject subject, BPoint where, bool keyboard);

    // The menu open now (null when none), and the items it was made with.
    BPopUpMenu* OpenMenu() const { return fMenu; }
    const std::vector<RowChoice>& Choices() const { return fChoices; }

private:
    void _Do(const RowChoice& choice);
    void _OpenAlertSignature();

    BWindow* fWindow;
    BMessenger fMain;
    std::function<void(const std::string&)> fNotice;
    std::function<RowSubject(ColumnListView*, int32, int32)> fDescribe;
    std::function<void(const std::vector<uint32_t>&)> fResolve;
    RowSubject fSubject;
    std::vector<RowChoice> fChoices;
    BPopUpMenu* fMenu = nullptr;
    uint32 fOpened = 0; // which menu the items' messages belong to
    std::shared_ptr<AnalystRequest> fSignature;
};
