// DemoItem: one row of the top-detections list, a source address and its
// alert count. The kit keeps its own copies of the texts.
#pragma once

#include <CLVEasyItem.h>

class DemoItem : public CLVEasyItem {
public:
    DemoItem(uint32 level, bool superitem, bool expanded, const char* text0, const char* text1);
    ~DemoItem() override;
};
