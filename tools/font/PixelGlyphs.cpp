/*
 * Builds the small pixel design once, on first call, from string drawings. Glyphs in kDrawn are
 * split at '/' and padded by Make. Each accented letter in kMarked is built from a letter body
 * (Body, or Tall for a, e and o under a side mark) with a mark row above it from MarkRow or
 * kBeside. The two cedilla letters are drawn whole. Make pads every glyph to kRows rows and to its
 * widest row, so all rows of a glyph have one length.
 */
#include "tools/font/PixelGlyphs.h"

#include <stdexcept>

namespace font {

namespace {

// A glyph as its rows from the top, '/' between rows; rows left out at the end are
// empty.
struct Drawn {
  char16_t code;
  const char* rows;
};

// Capitals, figures and marks in rows 0-4, small letters in rows 1-4 with ascenders from
// row 0 and descenders to row 6.
const Drawn kDrawn[] = {
    {u' ', ".."},
    {u'!', "#/#/#/./#"},
    {u'"', "#.#/#.#"},
    {u'#', ".#.#./#####/.#.#./#####/.#.#."},
    {u'$', ".###/##../.##./..##/###./.#.."},
    {u'%', "#...#/...#./..#../.#.../#...#"},
    {u'&', ".#../#.#./.#../#.#./.#.#"},
    {u'\'', "#/#"},
    {u'(', ".#/#./#./#./.#"},
    {u')', "#./.#/.#/.#/#."},
    {u'*', "./#.#/.#./#.#"},
    {u'+', "./.#./###/.#."},
    {u',', "./././.#/#."},
    {u'-', "././###"},
    {u'.', "./././#"},
    {u'/', "..#/..#/.#./#../#.."},
    {u'0', "###/#.#/#.#/#.#/###"},
    {u'1', ".#./##./.#./.#./###"},
    {u'2', "###/..#/###/#../###"},
    {u'3', "###/..#/.##/..#/###"},
    {u'4', "#.#/#.#/###/..#/..#"},
    {u'5', "###/#../###/..#/###"},
    {u'6', "###/#../###/#.#/###"},
    {u'7', "###/..#/..#/.#./.#."},
    {u'8', "###/#.#/###/#.#/###"},
    {u'9', "###/#.#/###/..#/###"},
    {u':', "./#/./#"},
    {u';', "../.#/../.#/#."},
    {u'<', "..#/.#./#../.#./..#"},
    {u'=', "./###/./###"},
    {u'>', "#../.#./..#/.#./#.."},
    {u'?', "###/..#/.#./.../.#."},
    {u'@', ".###./#.#.#/#.###/#..../.###."},
    {u'A', ".##./#..#/####/#..#/#..#"},
    {u'B', "###./#..#/###./#..#/###."},
    {u'C', ".###/#.../#.../#.../.###"},
    {u'D', "###./#..#/#..#/#..#/###."},
    {u'E', "####/#.../###./#.../####"},
    {u'F', "####/#.../###./#.../#..."},
    {u'G', ".###/#.../#.##/#..#/.###"},
    {u'H', "#..#/#..#/####/#..#/#..#"},
    {u'I', "###/.#./.#./.#./###"},
    {u'J', "...#/...#/...#/#..#/.##."},
    {u'K', "#..#/#.#./##../#.#./#..#"},
    {u'L', "#.../#.../#.../#.../####"},
    {u'M', "#...#/##.##/#.#.#/#...#/#...#"},
    {u'N', "#..#/##.#/#.##/#..#/#..#"},
    {u'O', ".##./#..#/#..#/#..#/.##."},
    {u'P', "###./#..#/###./#.../#..."},
    {u'Q', ".##./#..#/#..#/#.#./.#.#"},
    {u'R', "###./#..#/###./#.#./#..#"},
    {u'S', ".###/#.../.##./...#/###."},
    {u'T', "#####/..#../..#../..#../..#.."},
    {u'U', "#..#/#..#/#..#/#..#/.##."},
    {u'V', "#...#/#...#/.#.#./.#.#./..#.."},
    {u'W', "#...#/#...#/#.#.#/##.##/#...#"},
    {u'X', "#..#/#..#/.##./#..#/#..#"},
    {u'Y', "#...#/.#.#./..#../..#../..#.."},
    {u'Z', "####/...#/.##./#.../####"},
    {u'[', "##/#./#./#./##"},
    {u'\\', "#../#../.#./..#/..#"},
    {u']', "##/.#/.#/.#/##"},
    {u'^', ".#./#.#"},
    {u'_', "..../..../..../..../..../####"},
    {u'`', "#./.#"},
    {u'a', "..../.###/#..#/#..#/.###"},
    {u'b', "#.../###./#..#/#..#/###."},
    {u'c', "..../.###/#.../#.../.###"},
    {u'd', "...#/.###/#..#/#..#/.###"},
    {u'e', "..../.##./####/#.../.###"},
    {u'f', ".##/#../###/#../#.."},
    {u'g', "..../.###/#..#/#..#/.###/...#/.##."},
    {u'h', "#.../###./#..#/#..#/#..#"},
    {u'i', "#/./#/#/#"},
    {u'j', ".#/../.#/.#/.#/.#/#."},
    {u'k', "#.../#..#/#.#./###./#..#"},
    {u'l', "#./#./#./#./.#"},
    {u'm', "...../####./#.#.#/#.#.#/#.#.#"},
    {u'n', "..../###./#..#/#..#/#..#"},
    {u'o', "..../.##./#..#/#..#/.##."},
    {u'p', "..../###./#..#/#..#/###./#.../#..."},
    {u'q', "..../.###/#..#/#..#/.###/...#/...#"},
    {u'r', ".../#.#/##./#../#.."},
    {u's', "..../.###/##../..##/###."},
    {u't', ".#./###/.#./.#./..#"},
    {u'u', "..../#..#/#..#/#..#/.###"},
    {u'v', "...../#...#/#...#/.#.#./..#.."},
    {u'w', "...../#...#/#.#.#/#.#.#/.#.#."},
    {u'x', "..../#..#/.##./.##./#..#"},
    {u'y', "..../#..#/#..#/#..#/.###/...#/.##."},
    {u'z', "..../####/..#./.#../####"},
    {u'{', ".##/.#./#../.#./.##"},
    {u'|', "#/#/#/#/#/#"},
    {u'}', "##./.#./..#/.#./##."},
    {u'~', "./.#.#/#.#."},
    {u'\u00a1', "#/./#/#/#"},
    {u'\u00bf', ".#./.../.#./#../###"},
    {u'\u00c6', ".####/#.#../#####/#.#../#.###"},
    {u'\u00d0', ".###./.#..#/###.#/.#..#/.###."},
    {u'\u00d8', ".##./#.##/#..#/##.#/.##."},
    {u'\u00de', "#.../###./#..#/###./#..."},
    {u'\u00df', ".##./#..#/#.#./#..#/#.#."},
    {u'\u00e6', "...../.#.#./#.###/#.#../.#.##"},
    {u'\u00f0', "..#./.###/#..#/#..#/.##."},
    {u'\u00f8', "..../.###/#.##/##.#/###."},
    {u'\u00fe', "#.../###./#..#/#..#/###./#..."},
};

// The marks over a letter, one row, by the letter's width.
enum Mark { kGrave, kAcute, kCircumflex, kTilde, kDiaeresis, kRing };

// Picks the row for a body of 3, 4 or 5 columns, the only widths Body's first rows have; the
// tables follow Mark's order. '+' is the lighter mark ink; any other width throws
// std::logic_error.
std::string MarkRow(Mark mark, int width) {
  static const char* const k3[] = {"++.", ".++", ".+.", "+++", "+.+", ".+."};
  static const char* const k4[] = {"++..", "..++", ".++.", "++++", "+..+", ".++."};
  static const char* const k5[] = {".++..", "..++.", ".+++.", "+++++", ".+.+.", "..+.."};
  switch (width) {
    case 3: return k3[mark];
    case 4: return k4[mark];
    case 5: return k5[mark];
    default: throw std::logic_error("no mark for this width");
  }
}

// The letters under marks. Capitals are 4 rows high (rows 1-4) under a mark of lighter
// ink that touches them. Small letters are 3 rows high (rows 2-4, the y on down) under a
// mark of full ink with a clear row between; but a, e and o keep their 4 rows under a
// grave, an acute or a diaeresis, whose dots stand beside their narrow top (Tall).
const char* Body(char16_t base) {
  // Capital bodies are 4 rows and small ones 3, y's 5 with its descender; the first row's width
  // sets the mark's. Every base in kMarked has a case here.
  switch (base) {
    case u'A': return ".##./#..#/####/#..#";
    case u'E': return "###/#../##./###";
    case u'I': return "###/.#./.#./###";
    case u'N': return "#..#/##.#/#.##/#..#";
    case u'O': return ".##./#..#/#..#/.##.";
    case u'U': return "#..#/#..#/#..#/.##.";
    case u'Y': return "#...#/.#.#./..#../..#..";
    case u'a': return ".###/#..#/.###";
    case u'e': return ".##./####/.###";
    case u'i': return ".#./.#./.#.";
    case u'n': return "###./#..#/#..#";
    case u'o': return ".##./#..#/.##.";
    case u'u': return "#..#/#..#/.###";
    case u'y': return "#..#/#..#/.###/...#/.##.";
    default: throw std::logic_error("no body for this letter");
  }
}

// Null for every other letter, which then takes its 3-row body under a raised mark.
const char* Tall(char16_t base) {
  switch (base) {
    case u'a': return ".##./#..#/#..#/.###";
    case u'e': return ".##./####/#.../.###";
    case u'o': return ".##./#..#/#..#/.##.";
    default: return nullptr;
  }
}

struct Marked {
  char16_t code;
  char16_t base;
  Mark mark;
};

// Each accented character as its unaccented base and mark; Ç and ç are not listed but drawn whole
// below.
const Marked kMarked[] = {
    {u'\u00c0', u'A', kGrave},      {u'\u00c1', u'A', kAcute},     {u'\u00c2', u'A', kCircumflex},
    {u'\u00c3', u'A', kTilde},      {u'\u00c4', u'A', kDiaeresis}, {u'\u00c5', u'A', kRing},
    {u'\u00c8', u'E', kGrave},      {u'\u00c9', u'E', kAcute},     {u'\u00ca', u'E', kCircumflex},
    {u'\u00cb', u'E', kDiaeresis},  {u'\u00cc', u'I', kGrave},     {u'\u00cd', u'I', kAcute},
    {u'\u00ce', u'I', kCircumflex}, {u'\u00cf', u'I', kDiaeresis}, {u'\u00d1', u'N', kTilde},
    {u'\u00d2', u'O', kGrave},      {u'\u00d3', u'O', kAcute},     {u'\u00d4', u'O', kCircumflex},
    {u'\u00d5', u'O', kTilde},      {u'\u00d6', u'O', kDiaeresis}, {u'\u00d9', u'U', kGrave},
    {u'\u00da', u'U', kAcute},      {u'\u00db', u'U', kCircumflex}, {u'\u00dc', u'U', kDiaeresis},
    {u'\u00dd', u'Y', kAcute},      {u'\u00e0', u'a', kGrave},     {u'\u00e1', u'a', kAcute},
    {u'\u00e2', u'a', kCircumflex}, {u'\u00e3', u'a', kTilde},     {u'\u00e4', u'a', kDiaeresis},
    {u'\u00e5', u'a', kRing},       {u'\u00e8', u'e', kGrave},     {u'\u00e9', u'e', kAcute},
    {u'\u00ea', u'e', kCircumflex}, {u'\u00eb', u'e', kDiaeresis}, {u'\u00ec', u'i', kGrave},
    {u'\u00ed', u'i', kAcute},      {u'\u00ee', u'i', kCircumflex}, {u'\u00ef', u'i', kDiaeresis},
    {u'\u00f1', u'n', kTilde},      {u'\u00f2', u'o', kGrave},     {u'\u00f3', u'o', kAcute},
    {u'\u00f4', u'o', kCircumflex}, {u'\u00f5', u'o', kTilde},     {u'\u00f6', u'o', kDiaeresis},
    {u'\u00f9', u'u', kGrave},      {u'\u00fa', u'u', kAcute},     {u'\u00fb', u'u', kCircumflex},
    {u'\u00fc', u'u', kDiaeresis},  {u'\u00fd', u'y', kAcute},     {u'\u00ff', u'y', kDiaeresis},
};

std::vector<std::string> Split(const char* rows) {
  // Always yields at least one row: an empty string gives one empty row, and a trailing or doubled
  // '/' gives an empty row that Make fills with '.'. Example: "#/./#" gives "#", ".", "#".
  std::vector<std::string> out(1);
  for (const char* c = rows; *c; ++c) {
    if (*c == '/')
      out.emplace_back();
    else
      out.back() += *c;
  }
  return out;
}

// rows placed from row first down, padded to the widest row and to kRows rows.
PixelGlyph Make(const std::vector<std::string>& rows, int first = 0) {
  // The width is the longest row; rows start as '.' and each drawn row overwrites from the left,
  // padding short rows on the right. Example: 'i', "#/./#/#/#", becomes 1 column by 7 rows, rows 5
  // and 6 empty. More than kRows rows from first throws std::logic_error.
  PixelGlyph g;
  for (const std::string& r : rows)
    if (static_cast<int>(r.size()) > g.width) g.width = static_cast<int>(r.size());
  if (first + static_cast<int>(rows.size()) > PixelDesign::kRows) throw std::logic_error("glyph too tall");
  g.rows.assign(PixelDesign::kRows, std::string(static_cast<std::size_t>(g.width), '.'));
  for (std::size_t i = 0; i < rows.size(); ++i)
    g.rows[static_cast<std::size_t>(first) + i].replace(0, rows[i].size(), rows[i]);
  return g;
}

}  // namespace

const PixelDesign& SmallPixelDesign() {
  static const PixelDesign design = [] {
    PixelDesign d;
    for (const Drawn& g : kDrawn) d.glyphs[g.code] = Make(Split(g.rows));
    for (const Marked& m : kMarked) {
      // Every base below 'a' is a capital.
      const bool small = m.base >= u'a';
      const bool beside = m.mark == kGrave || m.mark == kAcute || m.mark == kDiaeresis;
      // Only a, e and o have a Tall form; other small letters take the general path even under a
      // grave, an acute or a diaeresis.
      if (small && beside && Tall(m.base)) {
        // Indexed by Mark: a grave, acute or diaeresis gives a dot at the left, the right or both.
        // The empty circumflex and tilde entries are never read, as beside excludes them. Example:
        // à is "#..." in row 0 over the tall a in rows 1-4.
        static const char* const kBeside[] = {"#...", "...#", "", "", "#..#"};
        std::vector<std::string> rows = Split(Tall(m.base));
        rows.insert(rows.begin(), kBeside[m.mark]);
        d.glyphs[m.code] = Make(rows);
        continue;
      }
      std::vector<std::string> rows = Split(Body(m.base));
      // The mark takes the width of the body's first row, e.g. 4 for A, 3 for E.
      std::string mark = MarkRow(m.mark, static_cast<int>(rows[0].size()));
      // Small letters get the mark in full ink and a clear row under it, so the body starts at row
      // 2: ì is "##.", "...", then ".#." in rows 2-4, and ý's body reaches row 6.
      if (small) {
        for (char& c : mark)
          if (c == '+') c = '#';
        rows.insert(rows.begin(), std::string(rows[0].size(), '.'));
      }
      // A capital's mark sits in row 0 directly on its 4-row body: Á is "..++" over ".##.", so a
      // line of capitals inks only rows 0-4.
      rows.insert(rows.begin(), mark);
      d.glyphs[m.code] = Make(rows);
    }
    // The cedilla hangs under its letter: the capital's C stands on it (rows 0-3), the
    // small c's body keeps its place and the mark descends.
    d.glyphs[u'\u00c7'] = Make(Split(".###/#.../#.../.###/.#.."));
    // Ç's C fills rows 0-3 with the hook in row 4; ç keeps the plain c's rows 1-4 and hangs the
    // hook into row 5.
    d.glyphs[u'\u00e7'] = Make(Split("..../.###/#.../#.../.###/.#.."));
    return d;
  }();
  return design;
}

}  // namespace font
