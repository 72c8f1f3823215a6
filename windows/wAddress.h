// TwAddress: one address's history in one role, "Source A.B.C.D" (the alerts it sent) or
// "Destination A.B.C.D" (the alerts sent to it), both storage forms of the address together: its
// total and first and last alert time, its latest 100 alerts, its counterparts (a source's
// destinations, a destination's sources), its signatures, its ports (the destination ports of a
// source's alerts, the ports hit on a destination) and its sensors, each with its count. Every row
// opens what it names.
#pragma once

#include "HistoryWindow.h"

#include <string>

class TwAddress : public THistoryWindow {
public:
    // mainWindow answers the window's request; address is a dotted quad.
    TwAddress(const BMessenger& mainWindow, alerts::Role role, const std::string& address);

    alerts::Role Role() const { return fRole; }
    // The counterparts' list: destinations of a source, sources of a destination.
    ColumnListView* Counterparts() const;

private:
    alerts::Role fRole;
};
