/*
 * Builds a hidden window around one read-only text view, asks the main window for a single alert's
 * rows when it is shown, and turns the answer into text and links. FormShow posts three queries in
 * one AnalystRequest; the answer comes back to MessageReceived on the window's own thread, which
 * hands it to ShowReply if it carries the expected id and kind. fPending joins the two halves and
 * also keeps a second showing from asking again.
 */
#include "wAlertDetails.h"

#include "AlertDetails.h"
#include "AnalystRequest.h"
#include "LinkView.h"

#include <Looper.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <TextView.h>

#include <algorithm>

namespace {

constexpr rgb_color kPanelGrey = {216, 216, 216, 255};
constexpr rgb_color kBlack = {0, 0, 0, 0};
constexpr float kMargin = 8;
constexpr float kLinkHeight = 16;
// Links beyond these stay in the text, which lists every reference with its address.
constexpr size_t kMostLinks = 8;

// The reply's tag: what this window asks for.
constexpr int32 kAlertDetailsKind = 'aDet';

} // namespace

TwAlertDetails::TwAlertDetails(BLooper* mainWindow, int64 sid, int64 cid)
    : TForm(BRect(140, 90, 740, 650), alerts::alertTitle(std::to_string(sid), std::to_string(cid)).c_str(),
            B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE, false),
      fMain(mainWindow),
      fSid(std::to_string(sid)),
      fCid(std::to_string(cid))
{
    View = new TwAlertDetailsView(this, "wAlertDetailsView");
    View->SetViewColor(kPanelGrey);
    View->SetHighColor(kBlack);
    View->SetFont(be_plain_font, B_FONT_ALL);

    BRect frame = Bounds().InsetByCopy(kMargin, kMargin);
    frame.right -= B_V_SCROLL_BAR_WIDTH;
    // The text rectangle is in the text view's own coordinates, so the frame is first moved to the
    // origin; the inset then leaves 4 pixels around the text.
    BRect textRect = frame.OffsetToCopy(0, 0).InsetByCopy(4, 4);
    BFont fixed(be_fixed_font);
    fixed.SetSize(12);
    tvDetails = new BTextView(frame, "tvDetails", textRect, &fixed, &kBlack, B_FOLLOW_ALL,
                              B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
    tvDetails->MakeEditable(false);
    tvDetails->MakeSelectable(true);
    tvDetails->SetText("Reading the alert from the database.");
    fScroll = new BScrollView("scrollDetails", tvDetails, B_FOLLOW_ALL, 0, false, true);
    View->AddChild(fScroll);
    tvDetails->MakeFocus(true);
}

TwAlertDetails::~TwAlertDetails() = default;

void TwAlertDetails::FormShow()
{
    // Show runs on the thread that opened this window while this window's own thread may already
    // take the reply: the request and its number are set with the window locked.
    if (!Lock())
        return;
    _Request();
    Unlock();
}

void TwAlertDetails::_Request()
{
    // The id stays in fPending even after the answer, so only a failed post, which gives 0, lets a
    // later showing ask again.
    if (fPending != 0)
        return;
    AnalystRequest request(kAlertDetailsKind);
    // ShowReply picks the results by position (alert 0, options 1, references 2), so this order
    // and its indices must change together.
    request.AddQuery(alerts::kAlertSql, {fSid, fCid});
    request.AddQuery(alerts::kOptionsSql, {fSid, fCid});
    request.AddQuery(alerts::kReferencesSql, {fSid, fCid});
    fPending = request.Post(fMain, this);
    if (fPending == 0)
        tvDetails->SetText("The main window has closed: the alert cannot be read.");
}

void TwAlertDetails::MessageReceived(BMessage* message)
{
    AnalystReply reply;
    if (message != nullptr && AnalystReply::Read(*message, &reply)) {
        if (reply.id == fPending && reply.kind == kAlertDetailsKind)
            ShowReply(reply);
        return;
    }
    TForm::MessageReceived(message);
}

void TwAlertDetails::ShowReply(const AnalystReply& reply)
{
    fLoaded = true;
    // One failed query spoils the whole answer: its message replaces the text and no rows are
    // used.
    for (const AnalystResult& result : reply.results) {
        if (result.failure) {
            tvDetails->SetText(("The alert could not be read: " + *result.failure + "\n").c_str());
            return;
        }
    }
    alerts::AlertRecord record;
    if (!reply.results.empty() && !reply.results[0].rows.empty())
        record.alert = reply.results[0].rows.front();
    if (reply.results.size() > 1)
        record.options = reply.results[1].rows;
    if (reply.results.size() > 2)
        record.references = reply.results[2].rows;
    const alerts::AlertDetails details = alerts::formatAlertDetails(fSid, fCid, record);
    tvDetails->SetText(details.text.c_str());

    // A further reply replaces the links of the one before. A view has to leave its window before
    // it is deleted.
    for (BStringView* link : links) {
        link->RemoveSelf();
        delete link;
    }
    links.clear();
    // These point into details.references, which stays unchanged until the method ends.
    std::vector<const alerts::Reference*> linked;
    for (const alerts::Reference& reference : details.references) {
        if (!reference.url.empty() && linked.size() < kMostLinks)
            linked.push_back(&reference);
    }
    // The links stand in a strip below the text, which gives up their height.
    const float strip = linked.empty() ? 0 : float(linked.size()) * kLinkHeight + 4;
    // At the opening size of 600 by 560, three links need a strip of 3 * 16 + 4 = 52: the scroll
    // view becomes 492 high and ends at y 500, and the links start at 504, 520 and 536.
    const BRect bounds = Bounds();
    fScroll->MoveTo(kMargin, kMargin);
    fScroll->ResizeTo(bounds.Width() - 2 * kMargin, bounds.Height() - 2 * kMargin - strip);
    float top = bounds.bottom - kMargin - strip + 4;
    for (const alerts::Reference* reference : linked) {
        auto* link = new LinkView(BRect(kMargin, top, bounds.right - kMargin, top + kLinkHeight - 2), "link",
                                  reference->Label() + "  " + reference->url, reference->url,
                                  B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
        View->AddChild(link);
        links.push_back(link);
        top += kLinkHeight;
    }
}
