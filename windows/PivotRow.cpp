#include "PivotRow.h"

#include "TCheckBox.h"
#include "TTextControl.h"
#include "wAddress.h"
#include "wFind.h"
#include "wSignature.h"

PivotRow::PivotRow(const std::vector<std::string>& texts, alerts::Pivot pivot)
    : CLVEasyItem(0, false, false, 20.0f), pivot(std::move(pivot))
{
    for (size_t column = 0; column < texts.size(); ++column)
        SetColumnContent(int32(column), texts[column].c_str(), true, false);
}

namespace {

// A Find window with the port or the sensor typed in (a port's protocol alone checked), searched.
void OpenFind(const BMessenger& mainWindow, const alerts::Pivot& pivot)
{
    auto* find = new TwFind(mainWindow);
    find->Show();
    if (!find->Lock())
        return;
    if (pivot.kind == alerts::Pivot::Kind::Port) {
        find->tcFindPort->SetText(pivot.port.c_str());
        if (pivot.protocol == "TCP" || pivot.protocol == "UDP") {
            const bool tcp = pivot.protocol == "TCP";
            find->cboxFindTCP->SetValue(tcp ? B_CONTROL_ON : B_CONTROL_OFF);
            find->cboxFindUDP->SetValue(tcp ? B_CONTROL_OFF : B_CONTROL_ON);
            find->cboxFindICMP->SetValue(B_CONTROL_OFF);
            find->cboxFindOther->SetValue(B_CONTROL_OFF);
        }
    } else {
        find->tcFindSensor->SetText(pivot.sensor.c_str());
    }
    find->cbFindInvoked();
    find->Unlock();
}

} // namespace

void OpenPivot(const BMessenger& mainWindow, const alerts::Pivot& pivot)
{
    switch (pivot.kind) {
    case alerts::Pivot::Kind::None: return;
    case alerts::Pivot::Kind::Address: (new TwAddress(mainWindow, pivot.role, pivot.address))->Show(); return;
    case alerts::Pivot::Kind::Signature: (new TwSignature(mainWindow, pivot.signature))->Show(); return;
    case alerts::Pivot::Kind::Port:
    case alerts::Pivot::Kind::Sensor: OpenFind(mainWindow, pivot); return;
    }
}
