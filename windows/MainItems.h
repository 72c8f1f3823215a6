// MainItems: one row of the alert list, eight texts (sensor, description,
// type, source, source port, destination, destination port, time stamp).
// The kit keeps its own copies of the texts. The row also keeps the alert's
// sensor and event number (the event number is no column), which open its details.
#pragma once

#include <CLVEasyItem.h>

class MainItems : public CLVEasyItem {
public:
    MainItems(uint32 level, bool superitem, bool expanded, const char* sid, const char* description, const char* type,
              const char* source, const char* sourcePort, const char* destination, const char* destinationPort,
              const char* timestamp);
    ~MainItems() override;

    int64 sensor = 0;
    int64 event = 0;
};
