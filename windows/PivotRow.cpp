#include "PivotRow.h"

#include "RowMenu.h"
#include "wAddress.h"
#include "wSignature.h"

PivotRow::PivotRow(const std::vector<std::string>& texts, alerts::Pivot pivot)
    : CLVEasyItem(0, false, false, 20.0f), pivot(std::move(pivot))
{
    for (size_t column = 0; column < texts.size(); ++column)
        SetColumnContent(int32(column), texts[column].c_str(), true, false);
}

std::vector<alerts::Pivot> AlertPivotsOf(const alerts::Rows& rows)
{
    if (rows.count() == 0)
        return {};
    std::vector<const char*> fields;
    for (int field = 0; field < rows.fields(); ++field)
        fields.push_back(rows.isNull(0, field) ? nullptr : rows.text(0, field));
    return alerts::alertPivots(fields);
}

void OpenPivot(const BMessenger& mainWindow, const alerts::Pivot& pivot)
{
    switch (pivot.kind) {
    case alerts::Pivot::Kind::None: return;
    case alerts::Pivot::Kind::Address: (new TwAddress(mainWindow, pivot.role, pivot.address))->Show(); return;
    case alerts::Pivot::Kind::Signature: (new TwSignature(mainWindow, pivot.signature))->Show(); return;
    case alerts::Pivot::Kind::Port: {
        // A port's protocol alone is checked.
        FindFill fill;
        fill.port = pivot.port;
        if (pivot.protocol == "TCP" || pivot.protocol == "UDP")
            fill.protocol = pivot.protocol;
        OpenFilledFind(mainWindow, fill, true);
        return;
    }
    case alerts::Pivot::Kind::Sensor: {
        FindFill fill;
        fill.sensor = pivot.sensor;
        OpenFilledFind(mainWindow, fill, true);
        return;
    }
    }
}
