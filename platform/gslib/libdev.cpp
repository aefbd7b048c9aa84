/*
 * Keeps up to eight text consoles as character grids in host memory and turns them into GS sprite
 * packets. Open claims the first closed slot and fills it with spaces. Printf formats the text and
 * feeds it one character at a time through Put, which moves the cursor, wraps and scrolls. Draw
 * reads the cells and sends the sprites through PATH3. All calls share the console table, which
 * ResetDevCons clears.
 */
#include "platform/gslib/libdev.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gslib/DebugFont.h"
#include "platform/gslib/GsLibHost.h"
#include "platform/machine/EeGameCode.h"

namespace {

constexpr int kConsoles = 8;
constexpr int kCellWidth = 6;
constexpr int kCellHeight = 8;

// A default-constructed Console is a closed slot; while open, cells holds exactly rows * cols
// characters.
struct Console {
  bool open = false;
  u32 gsX = 0, gsY = 0;
  int cols = 0, rows = 0;
  int cursorX = 0, cursorY = 0;
  std::vector<char> cells;  // rows x cols, ' ' when empty
};

Console g_consoles[kConsoles];

// Returns null for an out-of-range id or a closed slot, so every call made with such an id does
// nothing.
Console* Get(int id) {
  if (id < 0 || id >= kConsoles || !g_consoles[id].open) return nullptr;
  return &g_consoles[id];
}

// Scrolling drops the first row's cols cells and appends cols blanks, so cells keeps rows * cols
// entries; with rows 3, cursorY goes 2 -> 3, the grid scrolls, and cursorY returns to 2.
void NewLine(Console& c) {
  c.cursorX = 0;
  if (++c.cursorY < c.rows) return;
  // Scroll up one row.
  c.cells.erase(c.cells.begin(), c.cells.begin() + c.cols);
  c.cells.insert(c.cells.end(), static_cast<std::size_t>(c.cols), ' ');
  c.cursorY = c.rows - 1;
}

void Put(Console& c, char ch) {
  switch (ch) {
    case '\n': NewLine(c); return;
    case '\r': c.cursorX = 0; return;
    // Writes at least one space, then more until the column is a multiple of 8: from cursorX 3 it
    // writes 5 spaces. Because the spaces go through Put, they wrap like other text.
    case '\t':
      do Put(c, ' ');
      while (c.cursorX % 8 != 0);
      return;
    default: break;
  }
  // The wrap waits for the next printable character, so a line filled to exactly cols and then
  // followed by '\n' moves down only once.
  if (c.cursorX >= c.cols) NewLine(c);
  c.cells[static_cast<std::size_t>(c.cursorY * c.cols + c.cursorX)] = ch;
  ++c.cursorX;
}

}  // namespace

namespace host::gslib {

void ResetDevCons() {
  for (Console& c : g_consoles) c = Console{};
}

}  // namespace host::gslib

// Each call is host code from its entry (platform/machine/EeGameCode.h).
void sceDevConsInit() {
  host::HostCodeScope hostCode;
  host::gslib::ResetDevCons();
}

int sceDevConsOpen(u32 gsX, u32 gsY, int cols, int rows) {
  host::HostCodeScope hostCode;
  if (cols <= 0 || rows <= 0) return -1;
  for (int id = 0; id < kConsoles; ++id) {
    Console& c = g_consoles[id];
    if (c.open) continue;
    c = Console{};
    c.open = true;
    c.gsX = gsX;
    c.gsY = gsY;
    c.cols = cols;
    c.rows = rows;
    // The cell count is computed in size_t.
    c.cells.assign(static_cast<std::size_t>(cols) * rows, ' ');
    return id;
  }
  return -1;
}

void sceDevConsClose(int id) {
  host::HostCodeScope hostCode;
  if (Console* c = Get(id)) *c = Console{};
}

void sceDevConsClear(int id) {
  host::HostCodeScope hostCode;
  Console* c = Get(id);
  if (c == nullptr) return;
  c->cells.assign(c->cells.size(), ' ');
  c->cursorX = c->cursorY = 0;
}

void sceDevConsPrintf(int id, const char* format, ...) {
  host::HostCodeScope hostCode;
  Console* c = Get(id);
  if (c == nullptr) return;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // This first pass only measures, on a copy, because vsnprintf consumes the va_list; a negative
  // length from a bad format gives empty text.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  // Drops the terminating NUL, so only the formatted characters reach Put.
  text.pop_back();
  for (char ch : text) Put(*c, ch);
}

void sceDevConsDraw(int id) {
  host::HostCodeScope hostCode;
  Console* c = Get(id);
  if (c == nullptr) return;
  // One sprite per horizontal run of lit pixels in a glyph row.
  std::vector<u64> sprites;
  for (int row = 0; row < c->rows; ++row) {
    for (int col = 0; col < c->cols; ++col) {
      const char ch = c->cells[static_cast<std::size_t>(row * c->cols + col)];
      if (ch == ' ') continue;
      const u8* glyph = host::gslib::DebugGlyph(ch);
      for (int gy = 0; gy < host::gslib::kGlyphHeight; ++gy) {
        // Coordinates are 12.4 fixed point, so one pixel is 16 units and y0 + 16 is the next pixel
        // row.
        const u64 y0 = c->gsY + static_cast<u64>((row * kCellHeight + gy) * 16);
        for (int gx = 0; gx < host::gslib::kGlyphWidth;) {
          // Bit 4 is the leftmost pixel, so 0x10 >> gx tests column gx.
          if (!(glyph[gy] & (0x10 >> gx))) {
            ++gx;
            continue;
          }
          int end = gx;
          while (end < host::gslib::kGlyphWidth && (glyph[gy] & (0x10 >> end))) ++end;
          const u64 x0 = c->gsX + static_cast<u64>((col * kCellWidth + gx) * 16);
          const u64 x1 = c->gsX + static_cast<u64>((col * kCellWidth + end) * 16);
          // Each corner packs X into bits 0-15 and Y into bits 16-31, with depth 0. The second
          // corner lies just past the run: lit columns 1..2 span x from 16 to 48 past the cell's
          // left edge.
          sprites.push_back((x0 & 0xffff) | (y0 & 0xffff) << 16);
          sprites.push_back((x1 & 0xffff) | ((y0 + 16) & 0xffff) << 16);
          gx = end;
        }
      }
    }
  }
  const u64 count = sprites.size() / 2;
  std::vector<u64> packet = {
      // A+D: TEST_1 (depth test on, ALWAYS), PRIM sprite, RGBAQ white.
      3 | u64{1} << 60, 0xe,
      u64{1} << 16 | u64{1} << 17, 0x47,
      6, 0x00,
      0xffu | 0xffu << 8 | 0xffu << 16 | u64{0x80} << 24 | u64{0x3f800000} << 32, 0x01,
      // REGLIST: XYZ2, XYZ2 per sprite.
      count | u64{1} << 15 | u64{1} << 58 | u64{2} << 60, 0x55,
  };
  packet.insert(packet.end(), sprites.begin(), sprites.end());
  // SendPath3 takes a count of quadwords, so the word count is padded to an even number.
  if (packet.size() % 2) packet.push_back(0);
  host::gslib::SendPath3(packet.data(), static_cast<u32>(packet.size() / 2));
}
