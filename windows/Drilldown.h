// From the main window's lists to the analyst windows: invoking a row of the alert
// list (double click, or Enter on the selected row) opens its details; invoking a row
// of Top Detections opens that source's window. The lists post their invocation to
// the main window, whose MessageReceived hands it to OpenDrilldown.
#pragma once

#include <SupportDefs.h>

class BLooper;
class BMessage;
class ColumnListView;

enum : uint32 {
    kAlertRowInvoked = 'dAlr',
    kSourceRowInvoked = 'dSrc',
};

// Gives both lists their invocation messages and their rows' context menus (RowMenu.h).
void EnableDrilldown(ColumnListView* alertList, ColumnListView* topList);

// Opens the window an invocation asks for (mainWindow answers its requests); false
// for any other message.
bool OpenDrilldown(BLooper* mainWindow, ColumnListView* alertList, ColumnListView* topList, BMessage* message);
