/*
 * Keeps a carousel's scroll state and lays its row gadgets out each frame. Init places the
 * selected item on the middle row; Prev and Next change only the selection; each update moves the
 * scroll position part of the way towards it, derives the first item and the offset within a row,
 * and sends position, font, colour, alpha and text to the rows. The three update forms differ only
 * in the column, the source of the text and how the edge rows are shown, and brightness is written
 * per item on the way.
 */
#include "frontend/helpers/fe_Carousel.h"

#include <cstdint>

#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"

namespace {

enum Variant { kNarrow, kIds, kRight };

// Wraps into 0 .. count - 1, negatives included: -3 of 10 gives 7; an empty list gives 0.
int Wrapped(int i, int count) {
  if (count <= 0) return 0;
  i %= count;
  return i < 0 ? i + count : i;
}

// Ids are looked up in the string table; the other variants pass their 8-bit item directly.
void SetItemText(const fe_Carousel* c, fe_Gadget* row, int item, Variant variant) {
  if (variant == kIds) {
    fe_SendMessage(row, FE_MSG_SET_WIDE_TEXT, fe_Ptr(loc_StringTable::Get()->GetString(c->ids[item])));
  } else {
    fe_SendMessage(row, FE_MSG_SET_TEXT, fe_Ptr(c->items[item]));
  }
}

void Update(fe_Carousel* c, Variant variant) {
  if (c->count <= 0 || c->rows <= 0) return;
  const int span = c->count * kCarouselRowHeight;
  // Target first item puts the selection on the middle row: count 10, rows 9, selected 7 gives 3;
  // selected 1 gives -3, wrapped once to 7.
  int target = c->selected - (c->rows - 1) / 2;
  if (target < 0) target += c->count;
  const int current = c->first;
  int step = 0;
  // At rest only when the first item is the target and the position lies on a row boundary.
  if (target == current && c->position % kCarouselRowHeight == 0) {
    c->direction = 0;
  } else {
    int forward, backward;
    if (current < target) {
      forward = target - current;
      backward = c->count - forward;
    } else {
      backward = current - target;
      forward = c->count - backward;
    }
    const int sub = c->position % kCarouselRowHeight;
    // A tie goes backward. Each frame covers a quarter of the remaining distance plus one: forward
    // 3 rows from position 0 gives ((78 - 0) >> 2) + 1 = 20, then ((78 - 20) >> 2) + 1 = 15, so
    // the list never stalls short of its target.
    if (forward < backward) {
      c->direction = 1;
      step = ((forward * kCarouselRowHeight - sub) >> 2) + 1;
    } else {
      c->direction = -1;
      step = -(((backward * kCarouselRowHeight + sub) >> 2) + 1);
    }
  }
  c->position = Wrapped(c->position + step, span);
  c->first = c->position / kCarouselRowHeight;
  // The offset within a row; when it is not 0, the first and last rows carry the items scrolling
  // out and in.
  const int e = c->position % kCarouselRowHeight;
  const int centre = Wrapped(c->first + (c->rows - 1) / 2, c->count);
  // The narrow form without fill only moves the position.
  if (variant == kNarrow && !c->fill) return;

  const int x = variant == kRight ? 300 : 35;
  int item = c->first;
  int row = 0;
  fe_Gadget* lastRow = c->rows >= 1 ? c->rowGadgets[c->rows - 1] : nullptr;
  if (e != 0) {
    fe_Gadget* firstRow = c->rowGadgets[0];
    // Past half a row the first row stays at y 100 and the last follows the row above it; before
    // that the first slides up from 113 and the last stays at 386.
    const int firstY = e >= 13 ? 100 : 113 - e;
    const int lastY = e >= 13 ? fe_CarouselRowY(c->rows - 2) - e + kCarouselRowHeight : 386;
    // The fades are complementary: e 13 gives 33 on both rows; e 1 gives 62 on the first and 3 on
    // the last.
    fe_SendMessage(firstRow, FE_MSG_SET_ALPHA, (kCarouselRowHeight - e) * 64 / kCarouselRowHeight + 1);
    fe_SendMessage(lastRow, FE_MSG_SET_ALPHA, e * 64 / kCarouselRowHeight + 1);
    // Otherwise the edge rows are moved to x 600 and their text cleared.
    const bool shown = variant == kIds || (variant == kNarrow && c->wrap);
    fe_SendMessage(firstRow, FE_MSG_SET_POS, shown ? x : 600, firstY);
    fe_SendMessage(lastRow, FE_MSG_SET_POS, shown ? x : 600, lastY);
    if (shown) {
      SetItemText(c, firstRow, Wrapped(item, c->count), variant);
      SetItemText(c, lastRow, Wrapped(item + c->rows - 1, c->count), variant);
    } else {
      fe_SendMessage(firstRow, FE_MSG_SET_TEXT, 0);
      fe_SendMessage(lastRow, FE_MSG_SET_TEXT, 0);
    }
    ++item;
    row = 1;
  } else {
    // With no partial row, the last row has nothing to show.
    fe_SendMessage(lastRow, FE_MSG_SET_TEXT, 0);
  }
  for (; row <= c->rows - 2; ++row, ++item) {
    fe_Gadget* g = c->rowGadgets[row];
    const int i = Wrapped(item, c->count);
    const int y = fe_CarouselRowY(row) - e;
    const bool atRest = e == 0 && c->direction == 0;
    // The centre item, only once scrolling has stopped, is lifted by 4 and set in font 2.
    if (i == centre && atRest) {
      fe_SendMessage(g, FE_MSG_SET_POS, x, y - 4);
      fe_SendMessage(g, FE_MSG_SET_FONT, fe_Ptr(g_FeFonts[2]));
    } else {
      fe_SendMessage(g, FE_MSG_SET_POS, x, y);
      fe_SendMessage(g, FE_MSG_SET_FONT, fe_Ptr(g_FeFonts[1]));
    }
    // Brightness falls off linearly from y 243 to zero at one row away: at 243 the colour is 255,
    // 215, 0; at 13 away about 191, 171, 64; beyond a row, grey 128, 128, 128.
    int distance = 243 - y;
    if (distance < 0) distance = -distance;
    float b = 1.0f - static_cast<float>(distance) / 26.0f;
    if (b < 0.0f) b = 0.0f;
    c->brightness[i] = b;
    const float n = 128.0f * (1.0f - b);
    const u32 red = static_cast<u32>(n + 255.0f * b), green = static_cast<u32>(n + 215.0f * b), blue = static_cast<u32>(n);
    fe_SendMessage(g, FE_MSG_SET_COLOUR, static_cast<fe_Word>(red | green << 8 | blue << 16));
    fe_SendMessage(g, FE_MSG_SET_ALPHA, 128);
    // A list that does not wrap shows nothing past its ends.
    const int unwrapped = centre - (c->rows - 1) / 2 + row;
    // The unwrapped index counts from the centre item; the ids form always shows text.
    const bool outside = !c->wrap && variant != kIds && (unwrapped < 0 || unwrapped >= c->count);
    if (outside) fe_SendMessage(g, FE_MSG_SET_TEXT, 0);
    else SetItemText(c, g, i, variant);
  }
}

// Moves the selection by one: past either end it wraps or stops at the end; an empty list leaves
// it unchanged.
int Step(fe_Carousel* c, int by, bool wrap) {
  if (c->count <= 0) return c->selected;
  int s = c->selected + by;
  if (s < 0 || s >= c->count) s = wrap ? Wrapped(s, c->count) : (s < 0 ? 0 : c->count - 1);
  c->selected = s;
  return s;
}

}  // namespace

// Count is clamped to 0 .. 50 and rows to at most 12; the position starts on the row boundary of
// the first item, so the first update starts at rest.
void fe_CarouselInit(fe_Carousel* c, fe_Gadget** rowGadgets, int rows, const char* const* items, int count,
                     int selected, int user, int fill, int wrap) {
  if (count > kCarouselMaxItems) count = kCarouselMaxItems;
  if (count < 0) count = 0;
  if (rows > kCarouselMaxRows) rows = kCarouselMaxRows;
  for (int i = 0; i < count; ++i) c->brightness[i] = 0.0f;
  c->rowGadgets = rowGadgets;
  c->rows = rows;
  c->items = items;
  c->ids = nullptr;
  c->count = count;
  c->selected = selected;
  c->user = user;
  c->fill = fill;
  c->wrap = wrap;
  c->first = selected - (rows - 1) / 2;
  if (c->first < 0) c->first += count;
  c->position = c->first * kCarouselRowHeight;
  c->direction = 0;
}

void fe_CarouselInitIds(fe_Carousel* c, fe_Gadget** rowGadgets, int rows, const int* ids, int count, int selected,
                        int user) {
  // The ids form always fills and wraps, and ids are set after Init because Init clears them.
  fe_CarouselInit(c, rowGadgets, rows, nullptr, count, selected, user, 1, 1);
  c->ids = ids;
}

int fe_CarouselPrev(fe_Carousel* c) { return Step(c, -1, c->wrap != 0); }
int fe_CarouselNext(fe_Carousel* c) { return Step(c, 1, c->wrap != 0); }
int fe_CarouselPrevWrap(fe_Carousel* c) { return Step(c, -1, true); }
int fe_CarouselNextWrap(fe_Carousel* c) { return Step(c, 1, true); }

void fe_CarouselUpdate(fe_Carousel* c) { Update(c, kNarrow); }
void fe_CarouselUpdateIds(fe_Carousel* c) { Update(c, kIds); }
void fe_CarouselUpdateRight(fe_Carousel* c) { Update(c, kRight); }
