#include "controls/Look.h"

#include <View.h>

namespace look {

rgb_color Opaque(rgb_color c)
{
    c.alpha = 255;
    return c;
}

void Edges(BView* view, BRect r, rgb_color topLeft, rgb_color bottomRight)
{
    rgb_color saved = view->HighColor();
    view->SetHighColor(topLeft);
    view->StrokeLine(BPoint(r.left, r.bottom), BPoint(r.left, r.top));
    view->StrokeLine(BPoint(r.left, r.top), BPoint(r.right, r.top));
    view->SetHighColor(bottomRight);
    // Starting at top + 1 and ending the bottom line at left + 1 leaves both shared corners in the
    // topLeft colour.
    view->StrokeLine(BPoint(r.right, r.top + 1), BPoint(r.right, r.bottom));
    view->StrokeLine(BPoint(r.right, r.bottom), BPoint(r.left + 1, r.bottom));
    view->SetHighColor(saved);
}

void Bevel(BView* view, BRect r, bool pressed)
{
    if (pressed) {
        Edges(view, r, kDarkShadow, kShadow);
        r.InsetBy(1, 1);
        Edges(view, r, kShadow, kPanel);
    } else {
        Edges(view, r, kLight, kDarkShadow);
        r.InsetBy(1, 1);
        Edges(view, r, kLight, kShadow);
    }
}

void Sunken(BView* view, BRect r)
{
    Edges(view, r, kShadow, kLight);
    r.InsetBy(1, 1);
    Edges(view, r, kDarkShadow, kPanel);
}

} // namespace look
