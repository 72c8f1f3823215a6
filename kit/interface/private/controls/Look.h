// The shared look of the kit's controls: panel colours and the bevelled and
// sunken frames that buttons, fields, check boxes, boxes and bars are made of.
// Every function draws with the view's current drawing state and restores the
// high colour it found.
#pragma once

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BView;

namespace look {

constexpr rgb_color kPanel = B_PANEL_GREY;
constexpr rgb_color kLight = {255, 255, 255, 255};
constexpr rgb_color kShadow = {152, 152, 152, 255};
constexpr rgb_color kDarkShadow = {108, 108, 108, 255};
constexpr rgb_color kFrame = {96, 96, 96, 255};
constexpr rgb_color kText = {0, 0, 0, 255};
constexpr rgb_color kDisabledText = {152, 152, 152, 255};
constexpr rgb_color kFocus = B_FOCUS_BLUE;
constexpr rgb_color kSelection = {160, 176, 208, 255};
constexpr rgb_color kMenuHighlight = {152, 152, 152, 255};

// A colour with its alpha made opaque: the program hands many colours with
// alpha 0 and expects them drawn solid.
rgb_color Opaque(rgb_color c);
// One pixel lines along the four edges of r: top and left in topLeft, bottom
// and right in bottomRight.
void Edges(BView* view, BRect r, rgb_color topLeft, rgb_color bottomRight);
// A raised bevel of two pixels inside r (light top-left, dark bottom-right),
// or the same inverted when pressed.
void Bevel(BView* view, BRect r, bool pressed);
// A sunken frame of two pixels inside r (dark top-left, light bottom-right).
void Sunken(BView* view, BRect r);

} // namespace look
