// PivotRow: a row of a history window's tally (a source, destination, port, signature or sensor
// with its count) that knows what it names, so that invoking it (double click, Enter) opens that
// thing's own window: OpenPivot.
#pragma once

#include <History.h>
#include <Rows.h>

#include <CLVEasyItem.h>
#include <Messenger.h>

#include <string>
#include <vector>

class PivotRow : public CLVEasyItem {
public:
    PivotRow(const std::vector<std::string>& texts, alerts::Pivot pivot);

    const alerts::Pivot pivot;
};

// What an alert leads to (alerts::alertPivots) from the first row of kAlertPivotsSql's answer; none
// when there is no row.
std::vector<alerts::Pivot> AlertPivotsOf(const alerts::Rows& rows);

// Opens the window a pivot names, its requests answered by mainWindow: an address's window in its
// role, a signature's window, or a Find window filled with the port (and its protocol) or the
// sensor and already searched. Nothing for a pivot of no kind.
void OpenPivot(const BMessenger& mainWindow, const alerts::Pivot& pivot);
