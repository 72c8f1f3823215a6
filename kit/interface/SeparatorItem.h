// BSeparatorItem: a line between groups of menu items; never selected or invoked.
#pragma once

#include <MenuItem.h>

class BSeparatorItem : public BMenuItem {
public:
    BSeparatorItem();
    ~BSeparatorItem() override;
    void SetEnabled(bool enabled) override;

protected:
    void GetContentSize(float* width, float* height) override;
    void Draw() override;
};
