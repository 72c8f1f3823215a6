// TwAlertDetails: one alert as the analyst reads it: its signature, sensor, headers, payload dump and
// references, in one read-only, selectable text view (Ctrl-A, Ctrl-C copy it as text), the references
// also as links opened with the preferred application for "text/html". The text view uses the fixed
// font throughout, so the payload's hex dump keeps its columns. Its rows come from the main window,
// asked for when it is first shown; messages about them stand in the text view. Ctrl+Shift+S saves
// the alert's packet.
#pragma once

#include "AnalystWindow.h"

#include <AlertRow.h>

#include <vector>

class BScrollView;
class BStringView;
class BTextView;

class TwAlertDetails : public TAnalystWindow {
public:
    // mainWindow answers the window's request; key names the alert.
    TwAlertDetails(const BMessenger& mainWindow, const alerts::AlertKey& key);
    ~TwAlertDetails() override;

    const alerts::AlertKey& Key() const { return fKey; }

    // Shows an alert's rows as the main window answers them: the alert, its options, its references
    // (tests hand in their own).
    void Answered(AnalystAnswer& answer) override;

    BTextView* tvDetails = nullptr;
    // One per reference that has an address, in the text's order.
    std::vector<BStringView*> links;
    // Below the links: what became of a click on one (empty until a link could not be opened).
    BStringView* svStatus = nullptr;

protected:
    void Start() override;
    void ShowFailure(const alerts::QueryFailure& failure) override;
    void ShowStatus(const std::string& text) override;
    void ShowNotice(const std::string& text) override;
    // Its one alert.
    std::vector<alerts::AlertKey> AlertsToSave() const override { return {fKey}; }

private:
    BScrollView* fScroll = nullptr;
    alerts::AlertKey fKey;
};
