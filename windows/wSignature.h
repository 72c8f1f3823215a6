// TwSignature: one signature's history, "Signature GID:SID" (every revision of the rule) or
// "Signature N" (the signature row N, for one without rule numbers or an alert whose row is
// missing): its name, class, priority and the revisions seen; the latest revision's references as
// the alert details show them (links where they have an address); its total and first and last
// alert time; its sources, destinations, destination ports and sensors with their counts; its
// latest 100 alerts. Every row opens what it names.
#pragma once

#include "HistoryWindow.h"

#include <vector>

class BStringView;

class TwSignature : public THistoryWindow {
public:
    // mainWindow answers the window's request.
    TwSignature(const BMessenger& mainWindow, const alerts::SignatureKey& key);

    const alerts::SignatureKey& Key() const { return fKey; }

    BStringView* svName = nullptr;
    BStringView* svInfo = nullptr;
    // One line per reference shown: a link (LinkView) where it has an address, else its text.
    std::vector<BStringView*> references;

protected:
    std::vector<alerts::Statement> Leading() const override;
    void ShowLeading(const std::vector<alerts::Rows>& rows) override;

private:
    alerts::SignatureKey fKey;
};
