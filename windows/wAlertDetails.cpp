#include "wAlertDetails.h"

#include "AlertDetails.h"
#include "FieldRows.h"
#include "LinkView.h"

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

} // namespace

TwAlertDetails::TwAlertDetails(const BMessenger& mainWindow, const alerts::AlertKey& key)
    : TAnalystWindow(mainWindow, BRect(140, 90, 740, 650),
                     alerts::alertTitle(Number(key.sensor), Number(key.event)).c_str(), B_TITLED_WINDOW_LOOK),
      fKey(key)
{
    BRect frame = Bounds().InsetByCopy(kMargin, kMargin);
    frame.right -= B_V_SCROLL_BAR_WIDTH;
    frame.bottom -= kStatusHeight;
    BRect textRect = frame.OffsetToCopy(0, 0).InsetByCopy(4, 4);
    BFont fixed(be_fixed_font);
    fixed.SetSize(12);
    tvDetails = new BTextView(frame, "tvDetails", textRect, &fixed, &kBlack, B_FOLLOW_ALL,
                              B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
    tvDetails->MakeEditable(false);
    tvDetails->MakeSelectable(true);
    fScroll = new BScrollView("scrollDetails", tvDetails, B_FOLLOW_ALL, 0, false, true);
    View->AddChild(fScroll);
    const BRect bounds = Bounds();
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
    Ask({{alerts::kAlertSql, key}, {alerts::kOptionsSql, key}, {alerts::kReferencesSql, key}},
        "Reading the alert from the database.");
}

void TwAlertDetails::ShowStatus(const std::string& text) { tvDetails->SetText(text.c_str()); }

void TwAlertDetails::ShowNotice(const std::string& text) { svStatus->SetText(text.c_str()); }

void TwAlertDetails::ShowFailure(const alerts::QueryFailure& failure)
{
    ShowStatus("The alert could not be read: " + FailureText(failure) + "\n");
}

void TwAlertDetails::Answered(AnalystAnswer& answer)
{
    alerts::AlertRecord record;
    if (!answer.rows.empty() && answer.rows[0].count() > 0)
        record.alert = std::move(FieldRowsOf(answer.rows[0]).front());
    if (answer.rows.size() > 1)
        record.options = FieldRowsOf(answer.rows[1]);
    if (answer.rows.size() > 2)
        record.references = FieldRowsOf(answer.rows[2]);
    const alerts::AlertDetails details = alerts::formatAlertDetails(Number(fKey.sensor), Number(fKey.event), record);
    tvDetails->SetText(details.text.c_str());

    for (BStringView* link : links) {
        link->RemoveSelf();
        delete link;
    }
    links.clear();
    std::vector<const alerts::Reference*> linked;
    for (const alerts::Reference& reference : details.references) {
        if (!reference.url.empty() && linked.size() < kMostLinks)
            linked.push_back(&reference);
    }
    // The links stand in a strip below the text, which gives up their height.
    const float strip = linked.empty() ? 0 : float(linked.size()) * kLinkHeight + 4;
    const BRect bounds = Bounds();
    fScroll->MoveTo(kMargin, kMargin);
    fScroll->ResizeTo(bounds.Width() - 2 * kMargin, bounds.Height() - 2 * kMargin - strip - kStatusHeight);
    // The text keeps its margins inside the view's new bounds, so its end can be scrolled to.
    tvDetails->SetTextRect(tvDetails->Bounds().InsetByCopy(4, 4));
    float top = bounds.bottom - kMargin - kStatusHeight - strip + 4;
    for (const alerts::Reference* reference : linked) {
        auto* link = new LinkView(BRect(kMargin, top, bounds.right - kMargin, top + kLinkHeight - 2), "link",
                                  reference->Label() + "  " + reference->url, reference->url,
                                  B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
        View->AddChild(link);
        links.push_back(link);
        top += kLinkHeight;
    }
}
