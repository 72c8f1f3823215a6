// TwAlertDetails: one alert as the analyst reads it: its signature, sensor, headers, payload dump and
// references, in one read-only, selectable text view (Ctrl-A, Ctrl-C copy it as text), the references
// also as links opened with the preferred application for "text/html", and links to the windows of
// its source, destination and signature. The text view uses the fixed
// font throughout, so the payload's hex dump keeps its columns. Its rows come from the main window,
// asked for when it is first shown; messages about them stand in the text view.
//
// Its Alert menu (with keys; the links to its source and destination offer the same look-ups in
// their context menus):
// "Save Packets…" (Ctrl+Shift+S) saves the alert's packet; once the alert is read, "Look Up
// <source>" (Ctrl+L) and "Look Up <destination>" (Ctrl+Shift+L) open the address's registry
// look-up in the browser (LookupTemplate, Settings.h), and "Resolve Names" (Ctrl+Shift+R) asks for
// both addresses' names in the background (NameResolver.h) and shows each beside its address.
#pragma once

#include "AnalystWindow.h"

#include <AlertDetails.h>
#include <AlertRow.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class BMenu;
class BMenuItem;
class BScrollView;
class BStringView;
class BTextView;
class PivotLink;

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
    // The windows the alert leads to: its source, destination and signature.
    std::vector<PivotLink*> pivots;
    BMenu* mAlert = nullptr;
    BMenuItem* mSavePackets = nullptr;
    BMenuItem* mLookUpSource = nullptr;
    BMenuItem* mLookUpDestination = nullptr;
    BMenuItem* mResolveNames = nullptr;

    void MessageReceived(BMessage* message) override;

protected:
    void Start() override;
    void ShowFailure(const alerts::QueryFailure& failure) override;
    void ShowStatus(const std::string& text) override;
    void ShowNotice(const std::string& text) override;
    // Its one alert.
    std::vector<alerts::AlertKey> AlertsToSave() const override { return {fKey}; }

private:
    void _ShowText();
    void _LookUp(const std::optional<uint32_t>& address);
    void _Resolve(const std::vector<uint32_t>& addresses);

    BScrollView* fScroll = nullptr;
    alerts::AlertKey fKey;
    // The alert's text as read, its two addresses (none where there is no IP header or a stored
    // number is no address), and the names resolved so far, shown beside them.
    std::string fText;
    std::optional<uint32_t> fSource, fDestination;
    std::map<uint32_t, std::string> fNames;
};
