// The carousel: a window of rows over a longer list of items, the selected item on the
// middle row (y 243), scrolling smoothly towards the selection a quarter of the way (and
// one 26th of a row) each frame, along the shorter way round.
#pragma once

struct fe_Gadget;

inline constexpr int kCarouselMaxItems = 50;
inline constexpr int kCarouselMaxRows = 12;
inline constexpr int kCarouselRowHeight = 26;

struct fe_Carousel {
  float brightness[kCarouselMaxItems];  // per item, written by the update
  int position;    // scroll position in 26ths of a row, 0 .. items x 26 - 1
  int direction;   // 1 forward, -1 backward, 0 at rest
  int selected;
  int first;       // the item in the first row
  int user;        // the screen's own word
  int rows;        // at most 12; the last only carries the row scrolling in
  fe_Gadget** rowGadgets;
  int count;
  const char* const* items;  // 8-bit strings (the narrow updates)
  const int* ids;            // text ids (the ids update)
  int fill;        // 0: the update only moves the position
  int wrap;        // the list wraps round
};

// Row r of the window stands at y 113 + 26 r.
inline int fe_CarouselRowY(int row) { return 113 + kCarouselRowHeight * row; }

// mend: lists of more than 50 items or 12 rows ran past the carousel's block; they are
// cut to the room there is.
void fe_CarouselInit(fe_Carousel* c, fe_Gadget** rowGadgets, int rows, const char* const* items, int count,
                     int selected, int user, int fill, int wrap);
void fe_CarouselInitIds(fe_Carousel* c, fe_Gadget** rowGadgets, int rows, const int* ids, int count, int selected,
                        int user);
// Moves the selection by one: past either end it wraps when the list wraps and stops
// otherwise (the Wrap forms always wrap). The new selection.
int fe_CarouselPrev(fe_Carousel* c);
int fe_CarouselNext(fe_Carousel* c);
int fe_CarouselPrevWrap(fe_Carousel* c);
int fe_CarouselNextWrap(fe_Carousel* c);
// Once a frame: rows at x 35 with 8-bit items; with text ids; rows at x 300.
void fe_CarouselUpdate(fe_Carousel* c);
void fe_CarouselUpdateIds(fe_Carousel* c);
void fe_CarouselUpdateRight(fe_Carousel* c);
