/*
 * Shows one alert as text with links beneath it, and looks up or resolves its addresses. Start
 * asks for four result sets, and Answered takes them in the same order: the alert, its options,
 * its references and the windows it leads to. Answered keeps the formatted text in fText and the
 * addresses in fSource and fDestination. _ShowText builds the view's content from these and
 * fNames, so each new name is set into the text as read and not into one that already carries
 * notes.
 */
#include "wAlertDetails.h"

#include "AlertDetails.h"
#include "FieldRows.h"
#include "History.h"
#include "LinkView.h"
#include "NameResolver.h"
#include "PivotLink.h"
#include "PivotRow.h"
#include "Settings.h"

#include <AddressLookup.h>
#include <AddressText.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>

#include <ScrollBar.h>
#include <ScrollView.h>
#include <TextView.h>

#include <string>

namespace {

constexpr rgb_color kBlack = {0, 0, 0, 0};
constexpr float kMargin = 8;
constexpr float kLinkHeight = 16;
constexpr float kStatusHeight = 16;
// Links beyond these stay in the text, which lists every reference with its address.
constexpr size_t kMostLinks = 8;

std::string Number(int64_t value) { return std::to_string(value); }

constexpr uint32 kLookUpSource = 'adLS';
constexpr uint32 kLookUpDestination = 'adLD';
constexpr uint32 kResolveNames = 'adRN';
constexpr float kMenuHeight = 20;

// An address column's address: a number in one of the two forms Snort stores, else none.
std::optional<uint32_t> AddressOf(const alerts::Field& field)
{
    // Going through dottedQuad and back brings both stored forms to the same number. A null
    // column, or text that does not come out as a dotted quad, gives none.
    if (!field)
        return std::nullopt;
    return alerts::parseDottedQuad(alerts::dottedQuad(field->c_str()));
}

std::string Dotted(uint32_t address) { return alerts::dottedQuad(std::to_string(address).c_str()); }

} // namespace

TwAlertDetails::TwAlertDetails(const BMessenger& mainWindow, const alerts::AlertKey& key)
    : TAnalystWindow(mainWindow, BRect(140, 90, 740, 650),
                     alerts::alertTitle(Number(key.sensor), Number(key.event)).c_str(), B_TITLED_WINDOW_LOOK),
      fKey(key)
{
    // The menu bar takes the top of the window, the view the rest.
    BRect barFrame = Bounds();
    barFrame.bottom = barFrame.top + kMenuHeight - 1;
    // Shrinking by the bar's height and moving down by as much leaves the view's bottom edge where
    // it was.
    View->ResizeBy(0, -kMenuHeight);
    View->MoveBy(0, kMenuHeight);
    MainMenu = new BMenuBar(barFrame, "MainMenu", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);
    mAlert = new BMenu("Alert");
    mSavePackets = new BMenuItem("Save Packets\u2026", new BMessage(kSavePackets), 'S', B_SHIFT_KEY);
    mLookUpSource = new BMenuItem("Look Up Source", new BMessage(kLookUpSource), 'L');
    mLookUpDestination = new BMenuItem("Look Up Destination", new BMessage(kLookUpDestination), 'L', B_SHIFT_KEY);
    mResolveNames = new BMenuItem("Resolve Names", new BMessage(kResolveNames), 'R', B_SHIFT_KEY);
    for (BMenuItem* item : {mSavePackets, mLookUpSource, mLookUpDestination, mResolveNames})
        mAlert->AddItem(item);
    // Until the alert is read there is no address to look up.
    for (BMenuItem* item : {mLookUpSource, mLookUpDestination, mResolveNames})
        item->SetEnabled(false);
    MainMenu->AddItem(mAlert);
    AddChild(MainMenu);
    SetKeyMenuBar(MainMenu);
    // The links' context menus resolve their address as Resolve Names does.
    ContextMenu().SetResolver([this](const std::vector<uint32_t>& addresses) { _Resolve(addresses); });

    // The scroll view adds its bar outside the text view's frame, so the bar's width is taken off
    // the right here. The bottom leaves room for the status line.
    BRect frame = View->Bounds().InsetByCopy(kMargin, kMargin);
    frame.right -= B_V_SCROLL_BAR_WIDTH;
    frame.bottom -= kStatusHeight;
    // A text rectangle is in the text view's own coordinates, so the frame is first moved to the
    // origin and then inset by 4 on each side.
    BRect textRect = frame.OffsetToCopy(0, 0).InsetByCopy(4, 4);
    BFont fixed(be_fixed_font);
    fixed.SetSize(12);
    tvDetails = new BTextView(frame, "tvDetails", textRect, &fixed, &kBlack, B_FOLLOW_ALL,
                              B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
    tvDetails->MakeEditable(false);
    tvDetails->MakeSelectable(true);
    // The scroll view becomes the text view's parent. Answered later resizes only fScroll, and the
    // text view follows through B_FOLLOW_ALL.
    fScroll = new BScrollView("scrollDetails", tvDetails, B_FOLLOW_ALL, 0, false, true);
    View->AddChild(fScroll);
    const BRect bounds = View->Bounds();
    svStatus = AddStatusLine(
        BRect(kMargin, bounds.bottom - kMargin - kStatusHeight + 2, bounds.right - kMargin, bounds.bottom - kMargin),
        "", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
    tvDetails->MakeFocus(true);
}

// The text goes first, so that the base gives its memory back with the rest.
TwAlertDetails::~TwAlertDetails() { tvDetails->SetText(""); }

void TwAlertDetails::Start()
{
    const std::vector<std::string> key = {Number(fKey.sensor), Number(fKey.event)};
    // Answered finds each result set by its position here (0 alert, 1 options, 2 references, 3
    // pivots), so a change of this order must be made there too.
    Ask({{alerts::kAlertSql, key},
         {alerts::kOptionsSql, key},
         {alerts::kReferencesSql, key},
         {alerts::kAlertPivotsSql, key}},
        "Reading the alert from the database.");
}

// Writes over the view but leaves fText alone, so the next _ShowText replaces the status with the
// alert's text as last read.
void TwAlertDetails::ShowStatus(const std::string& text) { tvDetails->SetText(text.c_str()); }

void TwAlertDetails::ShowNotice(const std::string& text) { svStatus->SetText(text.c_str()); }

void TwAlertDetails::ShowFailure(const alerts::QueryFailure& failure)
{
    ShowStatus("The alert could not be read: " + FailureText(failure) + "\n");
}

void TwAlertDetails::Answered(AnalystAnswer& answer)
{
    // When no row matches the key, record.alert stays empty and the formatter is still called,
    // with the two numbers and a record without an alert.
    alerts::AlertRecord record;
    if (!answer.rows.empty() && answer.rows[0].count() > 0) {
        record.alert = std::move(FieldRowsOf(answer.rows[0]).front());
        // A row short of the alert's columns reads as nulls for the rest, never past its end.
        if (record.alert->size() < alerts::kAlertColumns)
            record.alert->resize(alerts::kAlertColumns);
    }
    // Each set is tested for before it is read, so an answer with fewer than four sets leaves the
    // later parts empty.
    if (answer.rows.size() > 1)
        record.options = FieldRowsOf(answer.rows[1]);
    if (answer.rows.size() > 2)
        record.references = FieldRowsOf(answer.rows[2]);
    const alerts::AlertDetails details = alerts::formatAlertDetails(Number(fKey.sensor), Number(fKey.event), record);
    fText = details.text;
    // Cleared first, so that an alert without an IP header does not keep the addresses of an
    // earlier answer.
    fSource = fDestination = std::nullopt;
    // "t" is how PostgreSQL writes true as text. A null column compares unequal to it and so
    // counts as no IP header; the menu items then fall back to their plain labels and are
    // disabled.
    if (record.alert && (*record.alert)[alerts::kIpPresent] == std::optional<std::string>("t")) {
        fSource = AddressOf((*record.alert)[alerts::kIpSrc]);
        fDestination = AddressOf((*record.alert)[alerts::kIpDst]);
    }
    mLookUpSource->SetLabel(fSource ? ("Look Up " + Dotted(*fSource)).c_str() : "Look Up Source");
    mLookUpDestination->SetLabel(fDestination ? ("Look Up " + Dotted(*fDestination)).c_str() : "Look Up Destination");
    mLookUpSource->SetEnabled(fSource.has_value());
    mLookUpDestination->SetEnabled(fDestination.has_value());
    mResolveNames->SetEnabled(fSource || fDestination);
    _ShowText();

    // Answered may run again, so the views of the previous answer go first. A view has to leave
    // its parent before it is deleted.
    for (BStringView* link : links) {
        link->RemoveSelf();
        delete link;
    }
    links.clear();
    for (PivotLink* link : pivots) {
        link->RemoveSelf();
        delete link;
    }
    pivots.clear();
    std::vector<alerts::Pivot> onward;
    if (answer.rows.size() > 3)
        onward = AlertPivotsOf(answer.rows[3]);
    // These pointers lead into details.references, which is why details has to live until the
    // links are made at the end.
    std::vector<const alerts::Reference*> linked;
    for (const alerts::Reference& reference : details.references) {
        // A reference without a URL takes none of the kMostLinks places.
        if (!reference.url.empty() && linked.size() < kMostLinks)
            linked.push_back(&reference);
    }
    // The links stand in a strip below the text, which gives up their height: the windows the alert
    // leads to in one row, then the references.
    const float rows = float(linked.size()) + (onward.empty() ? 0 : 1);
    // Three references and a row of pivots make 4 rows, so the strip is 4 * 16 + 4 = 68 high. With
    // no rows it is 0 and the text keeps that height.
    const float strip = rows == 0 ? 0 : rows * kLinkHeight + 4;
    const BRect bounds = View->Bounds();
    fScroll->MoveTo(kMargin, kMargin);
    // With a view height of 540 and a strip of 68, the text gets 540 - 16 - 68 - 16 = 440 and ends
    // at 448.
    fScroll->ResizeTo(bounds.Width() - 2 * kMargin, bounds.Height() - 2 * kMargin - strip - kStatusHeight);
    // The text keeps its margins inside the view's new bounds, so its end can be scrolled to.
    tvDetails->SetTextRect(tvDetails->Bounds().InsetByCopy(4, 4));
    // In the same example the first row starts at 540 - 8 - 16 - 68 + 4 = 452, four below the
    // text. The rows stand at 452, 468, 484 and 500, and the last ends at 514, above the status
    // line at 518.
    float top = bounds.bottom - kMargin - kStatusHeight - strip + 4;
    if (!onward.empty()) {
        pivots = AddPivotLinks(View, BPoint(kMargin, top), onward, MainWindow(), B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
        top += kLinkHeight;
    }
    for (const alerts::Reference* reference : linked) {
        auto* link = new LinkView(BRect(kMargin, top, bounds.right - kMargin, top + kLinkHeight - 2), "link",
                                  reference->Label() + "  " + reference->url, reference->url,
                                  B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
        View->AddChild(link);
        links.push_back(link);
        top += kLinkHeight;
    }
}

void TwAlertDetails::_ShowText()
{
    // Works on a copy, so fText stays free of notes. The count tests keep the index operator from
    // adding empty names for addresses not resolved yet.
    std::string text = fText;
    if (fSource && fNames.count(*fSource))
        text = alerts::withAddressNote(text, "Source", Dotted(*fSource), fNames[*fSource]);
    if (fDestination && fNames.count(*fDestination))
        text = alerts::withAddressNote(text, "Destination", Dotted(*fDestination), fNames[*fDestination]);
    tvDetails->SetText(text.c_str());
}

void TwAlertDetails::_LookUp(const std::optional<uint32_t>& address)
{
    if (!address)
        return;
    // OpenLookUp returns a text only when there is something to report, and that goes to the
    // status line.
    if (const auto why = OpenLookUp(Dotted(*address), this))
        ShowNotice(*why);
}

void TwAlertDetails::_Resolve(const std::vector<uint32_t>& addresses)
{
    // With nothing to ask for, no answer would come to replace the "Resolving names" notice.
    if (addresses.empty())
        return;
    ShowNotice("Resolving names\u2026");
    ResolveNames(BMessenger(this), addresses);
}

void TwAlertDetails::MessageReceived(BMessage* message)
{
    switch (message != nullptr ? message->what : 0) {
    case kLookUpSource: _LookUp(fSource); return;
    case kLookUpDestination: _LookUp(fDestination); return;
    case kResolveNames: {
        std::vector<uint32_t> addresses;
        // An alert whose source and destination are the same address asks for its name once.
        // Comparing with the front is enough, as the list holds at most one address by then.
        for (const auto& address : {fSource, fDestination})
            if (address && (addresses.empty() || addresses.front() != *address))
                addresses.push_back(*address);
        _Resolve(addresses);
        return;
    }
    case kNameResolved: {
        const auto address = uint32_t(message->GetInt64("address", 0));
        // Names are kept for whatever address the answer carries. One that is neither source nor
        // destination shows in the status line alone, since _ShowText looks up just those two.
        fNames[address] = message->GetString("text", "");
        _ShowText();
        ShowNotice(Dotted(address) + ": " + fNames[address]);
        return;
    }
    }
    TAnalystWindow::MessageReceived(message);
}
