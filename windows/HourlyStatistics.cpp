// calculateHourly: the alert counts of the five most recent hours that hold
// alerts, shown on the bars sb1 (most recent) to sb5, with their total in the
// label of boxAlert.
#include "Connection.h"
#include "Form1.h"
#include "HourlyText.h"
#include "LoaderQuery.h"
#include "TBox.h"
#include "TStatusBar.h"
#include "TTextControl.h"
#include "TTextView.h"
#include "Trace.h"

#include <climits>
#include <cstdlib>
#include <string>

namespace {

constexpr int kBars = 5;

// Reads the leading digits, giving 0 when there are none, and clamps to the int32 range:
// "3000000000" becomes 2147483647.
int32 countFromText(const char* text)
{
    long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32>(value);
}

// The total saturates rather than wrapping; five hours never hold 2^31 alerts.
int32 addCount(int32 total, int32 count)
{
    int32 sum;
    // A sum can overflow only when both operands have the same sign, so the sign of count tells
    // which limit was passed.
    if (__builtin_add_overflow(total, count, &sum))
        return count > 0 ? INT32_MAX : INT32_MIN;
    return sum;
}

} // namespace

void TForm1::calculateHourly()
{
    std::optional<std::string> sql = buildSQL(0, tcRows->Text());
    std::optional<alerts::Rows> result = runLoaderQuery(conn, sql, tvStatus);
    // After a failed query the bars and the total keep what they showed before.
    if (!result)
        return;
    showHourly(*result);
    // loadAll sets fCapture to gather the rows for the model. They are moved out only after
    // showHourly has read them.
    if (fCapture)
        fHourRows = std::move(result);
}

// Also called by loadStep with rows built from the model. Field 0 is the hour and field 1 the
// count; further fields are ignored. With fewer than five rows the remaining counts stay 0.
void TForm1::showHourly(const alerts::Rows& result)
{
    BStatusBar* bars[kBars] = {sb1, sb2, sb3, sb4, sb5};
    int32 counts[kBars] = {0, 0, 0, 0, 0};
    const int fields = result.fields();
    const int rows = result.count();
    for (int row = 0; row < rows; ++row) {
        for (int field = 0; field < fields; ++field) {
            const char* value = result.text(row, field);
            if (field == 0) {
                traceLine("the hour is %s ok\n", value);
                formatStatusText(bars[row], value);
            } else if (field == 1) {
                counts[row] = countFromText(value);
                traceLine("i is %d j is %d ok\n", row, 1);
            }
        }
        // Stopping here keeps row within the five entries of bars and counts, however many rows
        // the result has.
        if (row == kBars - 1) {
            traceLine("We've reached 5 ok\n");
            break;
        }
    }
    traceLine("We've exited out after 5 ok\n");

    // The total must be complete before any bar is drawn, since it is every bar's maximum.
    int32 total = 0;
    for (int32 count : counts) {
        total = addCount(total, count);
        traceLine("item is %u total is %u ok\n", static_cast<unsigned>(count), static_cast<unsigned>(total));
    }
    traceLine("Total Alerts is %d ok\n", total);
    boxAlert->SetLabel((std::to_string(total) + " Alerts (last 5 hours)").c_str());
    for (int i = 0; i < kBars; ++i)
        statusProperties(bars[i], counts[i], total);
    traceLine("Finished updating status ok\n");
}

void TForm1::statusProperties(BStatusBar* bar, int32 count, int32 total)
{
    bar->SetMaxValue(static_cast<float>(total));
    // Update adds to the current value, so it gets the difference: a bar at 30 with a new count of
    // 12 is moved by -18.
    bar->Update(static_cast<float>(count) - bar->CurrentValue());
    std::string percent = alerts::percentText(bar->CurrentValue(), total);
    // The colour is chosen from the percent text itself, so it agrees with the figure shown beside
    // the bar.
    alerts::BandColour c = alerts::bandColour(percent);
    bar->SetBarColor(rgb_color{c.red, c.green, c.blue, c.alpha});
    bar->SetTrailingText(alerts::trailingText(percent, bar->CurrentValue()).c_str());
}

void TForm1::formatStatusText(BStatusBar* bar, const char* hourText)
{
    std::string label = alerts::hourLabel(hourText);
    traceLine("alert text is %s ok\n", label.c_str());
    bar->SetText(label.c_str());
}
