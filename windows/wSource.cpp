/*
 * Reads one address's alerts, destinations and signatures and shows them in three lists above a
 * status line. Start() turns the address into a query parameter and asks; the reply ends in
 * Answered() or ShowFailure(). Both empty the lists first, so rows of an earlier reply do not mix
 * with the new outcome.
 */
#include "wSource.h"

#include "SourceHistory.h"

#include <ColumnListView.h>
#include <StringView.h>

TwSource::TwSource(const BMessenger& mainWindow, const std::string& address)
    : TAnalystWindow(mainWindow, BRect(100, 70, 900, 650), alerts::sourceTitle(address).c_str(), B_TITLED_WINDOW_LOOK),
      fAddress(address)
{
    const float width = Bounds().Width();
    const float height = Bounds().Height();
    const uint32 leftRight = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP;
    AddCaption(BRect(8, 6, width - 8, 22), "Latest alerts", leftRight);
    // The main list's columns, Description and Date/Time wider for the window's width.
    clvAlerts = AddAlertList(BRect(10, 26, width - 26, 300), B_FOLLOW_ALL, 70);

    // The window is 800 wide, so the lower lists span 10 to 374 and 410 to 774. Of these two the
    // signatures list widens with the window; added height goes to the alert list above.
    const float half = width / 2;
    const uint32 bottomLeft = B_FOLLOW_LEFT | B_FOLLOW_BOTTOM;
    const uint32 bottomRight = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM;
    AddCaption(BRect(8, 322, half - 8, 338), "Destinations", bottomLeft);
    clvDestinations = AddList(BRect(10, 342, half - 26, height - 44), bottomLeft,
                              {{"Destination", 200}, {"Alerts", 80}});
    AddCaption(BRect(half + 8, 322, width - 8, 338), "Signatures", bottomRight);
    clvSignatures = AddList(BRect(half + 10, 342, width - 26, height - 44), bottomRight,
                            {{"Signature", 270}, {"Alerts", 60}});

    svStatus = AddStatusLine(BRect(8, height - 20, width - 8, height - 4), "", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
}

void TwSource::Start()
{
    // No parameter, no query: the window stays open with the reason in its status line.
    std::optional<std::string> param = alerts::sourceParam(fAddress);
    if (!param) {
        ShowStatus("Not an address: " + fAddress);
        return;
    }
    Ask(alerts::sourceStatements(*param), "Reading the source's alerts from the database.");
}

void TwSource::ShowFailure(const alerts::QueryFailure& failure)
{
    EmptyLists();
    ShowStatus("The source could not be read: " + FailureText(failure));
}

void TwSource::Answered(AnalystAnswer& answer)
{
    EmptyLists();
    // Rows are taken by position: alerts, destinations, signatures.
    if (answer.rows.size() < 3)
        return;
    AddAlertRows(clvAlerts, answer.rows[0]);
    AddTextRows(clvDestinations, answer.rows[1], [](const alerts::Rows& rows, int row) {
        return alerts::destinationTexts(rows.text(row, 0), rows.text(row, 1));
    });
    AddTextRows(clvSignatures, answer.rows[2], [](const alerts::Rows& rows, int row) {
        return alerts::signatureTexts(rows.text(row, 0), rows.text(row, 1));
    });
    const int alerts = answer.rows[0].count();
    std::string status = std::to_string(alerts) + (alerts == 1 ? " alert" : " alerts");
    // A full result may have been cut off, hence "The latest". The local `alerts` does not hide
    // the namespace here, because a name before :: is looked up among namespaces and types alone.
    if (alerts == alerts::kSourceAlertsLimit)
        status = "The latest " + status;
    status += ", " + std::to_string(answer.rows[1].count()) + " destinations, " +
              std::to_string(answer.rows[2].count()) + " signatures.";
    ShowStatus(status);
}
