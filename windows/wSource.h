// TwSource: where one source address has been: its latest 100 alerts (the alert list's columns,
// sortable; invoking a row opens its details), the destinations it sent to and the signatures it
// raised, each with its count. Its rows come from the main window, asked for when it is first shown.
#pragma once

#include "AnalystWindow.h"

#include <string>

class BStringView;
class ColumnListView;

class TwSource : public TAnalystWindow {
public:
    // mainWindow answers the window's request; the address is the dotted quad of the top-detections row.
    TwSource(const BMessenger& mainWindow, const std::string& address);

    // Shows the three statements' rows (tests hand in their own).
    void Answered(AnalystAnswer& answer) override;

    ColumnListView* clvAlerts = nullptr;
    ColumnListView* clvDestinations = nullptr;
    ColumnListView* clvSignatures = nullptr;
    // What the window has read, or why it has not.
    BStringView* svStatus = nullptr;

protected:
    void Start() override;
    void ShowFailure(const alerts::QueryFailure& failure) override;

private:
    std::string fAddress;
};
