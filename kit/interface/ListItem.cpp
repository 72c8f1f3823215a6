/*
 * Gives rows their starting state and a default height of one text line, rounded up to whole
 * pixels.
 */
#include "ListItem.h"

#include <Font.h>

#include <cmath>

BListItem::BListItem(uint32 outlineLevel, bool expanded) : fLevel(outlineLevel), fExpanded(expanded) {}

BListItem::~BListItem() = default;

void BListItem::Update(BView* /*owner*/, const BFont* font)
{
    font_height fh;
    font->GetHeight(&fh);
    SetHeight(ceilf(fh.ascent + fh.descent + fh.leading));
}
