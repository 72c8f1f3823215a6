// TwAddress: one address's history in one role, "Source A.B.C.D" (the alerts it sent) or
// "Destination A.B.C.D" (the alerts sent to it), both storage forms of the address together: its
// total and first and last alert time, its latest 100 alerts, its counterparts (a source's
// destinations, a destination's sources), its signatures, its ports (the destination ports of a
// source's alerts, the ports hit on a destination) and its sensors, each with its count. Every row
// opens what it names.
//
// Its Address menu: "Look Up A.B.C.D" (Ctrl+L) opens the address's registry look-up in the
// browser (LookupTemplate, Settings.h), "Resolve Names" (Ctrl+Shift+R) asks for its name in the
// background (NameResolver.h); the names line under the menu shows the answer, and those of the
// rows' addresses that their context menus' "Resolve Names" asked for.
#pragma once

#include "HistoryWindow.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class BMenu;
class BMenuItem;

class TwAddress : public THistoryWindow {
public:
    // mainWindow answers the window's request; address is a dotted quad.
    TwAddress(const BMessenger& mainWindow, alerts::Role role, const std::string& address);

    void MessageReceived(BMessage* message) override;

    alerts::Role Role() const { return fRole; }
    // The counterparts' list: destinations of a source, sources of a destination.
    ColumnListView* Counterparts() const;

    BMenu* mAddress = nullptr;
    BMenuItem* mLookUp = nullptr;
    BMenuItem* mResolveNames = nullptr;
    // The names resolved: the window's own address first ("8.8.8.8: dns.google"), then the others.
    BStringView* svNames = nullptr;

private:
    void _Resolve(const std::vector<uint32_t>& addresses);
    void _ShowNames();

    alerts::Role fRole;
    std::optional<uint32_t> fAddress; // none for a stored number that is no address
    std::vector<uint32_t> fAsked;     // in the order asked, the own address first
    std::map<uint32_t, std::string> fNames;
};
