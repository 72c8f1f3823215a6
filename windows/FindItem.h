// FindItem: one row of the Find window's result list: the alert list's eight
// texts and the sensor's host name, and the keys that open the alert's details.
// The kit keeps its own copies of the texts.
#pragma once

#include <CLVEasyItem.h>

#include <cstdint>

namespace alerts {
struct FindRow;
}

class FindItem : public CLVEasyItem {
public:
    explicit FindItem(const alerts::FindRow& row);
    ~FindItem() override;

    const int32_t sid;
    const int64_t cid;
};
