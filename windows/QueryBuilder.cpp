// buildSQL: the query text of a kind, with the status lines shown while it is
// composed. The texts themselves come from QueryText.
#include "Form1.h"
#include "QueryText.h"
#include "TCheckBox.h"
#include "TTextView.h"
#include "Trace.h"

namespace {

// A box counts as checked only when its value is exactly 1.
bool isChecked(const BControl* box) { return box != nullptr && box->Value() == 1; }

} // namespace

std::optional<std::string> TForm1::buildSQL(int32 kind, const char* rowLimit)
{
    std::optional<int32_t> limit = alerts::parseRowLimit(rowLimit != nullptr ? rowLimit : "");
    switch (kind) {
    case 0:
        tvStatus->SetText("Compiling SQL for Hourly Detections");
        if (!limit)
            return std::nullopt;
        return alerts::hourlyQuery(*limit);
    case 1:
        tvStatus->SetText("Compiling SQL for Top Detections");
        if (!limit)
            return std::nullopt;
        return alerts::topDetectionsQuery(*limit);
    case 2: {
        alerts::ProtocolSet protocols{isChecked(cboxTCP), isChecked(cboxUDP), isChecked(cboxICMP),
                                      isChecked(cboxPortScans)};
        for (alerts::Protocol p : alerts::kProtocols)
            if (protocols.has(p))
                tvStatus->SetText(alerts::compilingLine(p));
        if (protocols.empty()) {
            traceLine("The SQL was %s ok\n", "None");
            tvStatus->SetText("Nothing Selected.");
            return std::string("None");
        }
        if (!limit)
            return std::nullopt;
        std::optional<std::string> text = alerts::alertListQuery(protocols, *limit);
        traceLine("The SQL was %s ok\n", text->c_str());
        return text;
    }
    default: return std::string("None");
    }
}
