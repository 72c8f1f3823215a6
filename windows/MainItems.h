// MainItems: one row of an alert list, eight texts (sensor, description, type, source, source port,
// destination, destination port, time stamp). The kit keeps its own copies of the texts. The row also
// keeps the alert's key (the event number is no column), which opens its details.
#pragma once

#include <AlertRow.h>

#include <CLVEasyItem.h>

class MainItems : public CLVEasyItem {
public:
    MainItems(uint32 level, bool superitem, bool expanded, const char* sid, const char* description, const char* type,
              const char* source, const char* sourcePort, const char* destination, const char* destinationPort,
              const char* timestamp);
    // The row of an alert row's values (AlertRow.h), with its key.
    explicit MainItems(const char* const (&values)[alerts::kAlertRowFields]);
    ~MainItems() override;

    alerts::AlertKey key;
};
