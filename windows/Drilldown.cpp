/*
 * Turns a row invoked in either list into a new analyst window. EnableDrilldown has to run first:
 * it gives each list its own message code, by which OpenDrilldown picks the list and then finds
 * the row by the message's index.
 */
#include "Drilldown.h"

#include "MainItems.h"
#include "RowMenu.h"
#include "wAddress.h"
#include "wAlertDetails.h"

#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <Message.h>

#include <string>

void EnableDrilldown(ColumnListView* alertList, ColumnListView* topList)
{
    alertList->SetInvocationMessage(new BMessage(kAlertRowInvoked));
    topList->SetInvocationMessage(new BMessage(kSourceRowInvoked));
    RowMenu::Enable(alertList);
    RowMenu::Enable(topList);
}

bool OpenDrilldown(BLooper* mainWindow, ColumnListView* alertList, ColumnListView* topList, BMessage* message)
{
    if (message == nullptr)
        return false;
    const int32 index = message->GetInt32("index", -1);
    if (message->what == kAlertRowInvoked) {
        // No row at the index, or one of another type, opens nothing, yet the message still counts
        // as handled.
        if (auto* row = dynamic_cast<MainItems*>(alertList->ItemAt(index)))
            (new TwAlertDetails(mainWindow, row->key))->Show();
        return true;
    }
    if (message->what == kSourceRowInvoked) {
        auto* row = dynamic_cast<CLVEasyItem*>(topList->ItemAt(index));
        if (row != nullptr && row->ColumnText(0).size() > 0)
            (new TwAddress(mainWindow, alerts::Role::Source, std::string(row->ColumnText(0))))->Show();
        return true;
    }
    return false;
}
