#include "wAddress.h"

TwAddress::TwAddress(const BMessenger& mainWindow, alerts::Role role, const std::string& address)
    : THistoryWindow(mainWindow, alerts::addressTitle(role, address), alerts::addressSubject(role, address), address,
                     role == alerts::Role::Source ? "source" : "destination", alerts::addressTallies(role), 0),
      fRole(role)
{}

ColumnListView* TwAddress::Counterparts() const
{
    return TallyList(fRole == alerts::Role::Source ? alerts::Tally::Destinations : alerts::Tally::Sources);
}
