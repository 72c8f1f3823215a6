/*
 * Gives a history window an address's own menu and a line of resolved names. The menu item and the
 * rows' context menus both end in _Resolve, which marks the addresses as pending, redraws the line
 * and asks for the names. Each answer comes back as a kNameResolved message, which replaces the
 * pending text and redraws the line. fAsked holds the order of display and fNames the text for
 * each address, and _Resolve fills both before it asks.
 */
#include "wAddress.h"

#include "LinkView.h"
#include "NameResolver.h"
#include "Settings.h"

#include <AddressLookup.h>

#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <StringView.h>

#include <algorithm>

namespace {

constexpr uint32 kLookUp = 'waLU';
constexpr uint32 kResolve = 'waRN';
constexpr float kMenuHeight = 20;
// The names line, above the latest alerts.
constexpr float kNamesHeight = 18;

std::string Dotted(uint32_t address) { return alerts::dottedQuad(std::to_string(address).c_str()); }

} // namespace

TwAddress::TwAddress(const BMessenger& mainWindow, alerts::Role role, const std::string& address)
    : THistoryWindow(mainWindow, alerts::addressTitle(role, address), alerts::addressSubject(role, address), address,
                     role == alerts::Role::Source ? "source" : "destination", alerts::addressTallies(role),
                     kNamesHeight),
      fRole(role),
      fAddress(alerts::parseDottedQuad(address))
{
    // The menu bar takes the top of the window, the view the rest.
    BRect barFrame = Bounds();
    // BRect edges are inclusive: a bar from 0 to 19 covers 20 pixel rows, and the view moved down
    // by 20 starts right below it.
    barFrame.bottom = barFrame.top + kMenuHeight - 1;
    View->ResizeBy(0, -kMenuHeight);
    View->MoveBy(0, kMenuHeight);
    auto* bar = new BMenuBar(barFrame, "MainMenu", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);
    mAddress = new BMenu("Address");
    // An address that did not parse gives the label "Look Up Address", and both items are disabled
    // below.
    mLookUp = new BMenuItem(("Look Up " + (fAddress ? address : std::string("Address"))).c_str(), new BMessage(kLookUp),
                            'L');
    mResolveNames = new BMenuItem("Resolve Names", new BMessage(kResolve), 'R', B_SHIFT_KEY);
    mAddress->AddItem(mLookUp);
    mAddress->AddItem(mResolveNames);
    mLookUp->SetEnabled(fAddress.has_value());
    mResolveNames->SetEnabled(fAddress.has_value());
    bar->AddItem(mAddress);
    AddChild(bar);
    SetKeyMenuBar(bar);

    // Until it is asked for, the line says where its name comes from.
    const std::string hint = fAddress ? address + ": name not looked up (Address \u2192 Resolve Names)" : "";
    svNames = new BStringView(BRect(8, 4, View->Bounds().right - 8, 4 + kNamesHeight - 2), "svNames", hint.c_str(),
                              B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
    View->AddChild(svNames);
    // The rows' context menus resolve into the same line.
    ContextMenu().SetResolver([this](const std::vector<uint32_t>& addresses) { _Resolve(addresses); });
}

ColumnListView* TwAddress::Counterparts() const
{
    return TallyList(fRole == alerts::Role::Source ? alerts::Tally::Destinations : alerts::Tally::Sources);
}

void TwAddress::_Resolve(const std::vector<uint32_t>& addresses)
{
    // Holds this call's addresses, also those already in fAsked, so a repeated request is sent
    // again while the line still shows the address once.
    std::vector<uint32_t> asked;
    for (uint32_t address : addresses) {
        if (std::find(fAsked.begin(), fAsked.end(), address) == fAsked.end())
            fAsked.push_back(address);
        // Asked again: the last answer stands until the new one comes.
        if (fNames.count(address) == 0)
            fNames[address] = "resolving\u2026";
        asked.push_back(address);
    }
    // The window's own address leads the line.
    if (fAddress) {
        // The own address is missing here when only rows' addresses were resolved. Otherwise the
        // rotation turns A, B, own, C into own, A, B, C and keeps the others in order.
        auto own = std::find(fAsked.begin(), fAsked.end(), *fAddress);
        if (own != fAsked.end())
            std::rotate(fAsked.begin(), own, own + 1);
    }
    _ShowNames();
    ResolveNames(BMessenger(this), asked);
}

void TwAddress::_ShowNames()
{
    std::string line;
    for (uint32_t address : fAsked) {
        if (!line.empty())
            line += "     ";
        // The index operator would add an empty entry for an unknown address; _Resolve has already
        // given each one in fAsked a text.
        line += Dotted(address) + ": " + fNames[address];
    }
    svNames->SetText(line.c_str());
}

void TwAddress::MessageReceived(BMessage* message)
{
    switch (message != nullptr ? message->what : 0) {
    case kLookUp:
        if (fAddress)
            if (const auto why = OpenLookUp(Dotted(*fAddress), this))
                ShowNotice(*why);
        return;
    case kResolve:
        if (fAddress)
            _Resolve({*fAddress});
        return;
    case kNameResolved: {
        const auto address = uint32_t(message->GetInt64("address", 0));
        if (std::find(fAsked.begin(), fAsked.end(), address) == fAsked.end())
            return;
        fNames[address] = message->GetString("text", "");
        _ShowNames();
        return;
    }
    }
    THistoryWindow::MessageReceived(message);
}
