#include "tools/frontend/FrontEndDisc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <cstdio>
#include <stdexcept>

#include "core/files/RaceNames.h"
#include "frontend/runtime/fe_PictureNames.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/strings/StringTableWriter.h"

namespace fedata {

namespace {

std::u16string Range(char16_t first, char16_t last) {
  std::u16string s;
  for (char16_t c = first; c <= last; ++c) s += c;
  return s;
}

std::uint32_t Hash(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return h;
}

std::uint32_t Rgba(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
         0xffu << 24;
}

// A palette ramp from one colour to another.
texture::Palette Ramp(std::uint32_t from, std::uint32_t to) {
  texture::Palette p{};
  for (int i = 0; i < 256; ++i) {
    std::uint32_t c = 0;
    for (int k = 0; k < 3; ++k) {
      const int a = static_cast<int>(from >> (8 * k) & 255), b = static_cast<int>(to >> (8 * k) & 255);
      c |= static_cast<std::uint32_t>(a + (b - a) * i / 255) << (8 * k);
    }
    p[static_cast<std::size_t>(i)] = c | 0xffu << 24;
  }
  return p;
}

// The country flags: three bands of colours (vertical when the last word is set).
struct Flag {
  const char* name;
  std::uint32_t a, b, c;
  bool vertical;
};
const Flag kFlags[] = {
    {"australi", Rgba(0, 0, 139), Rgba(255, 255, 255), Rgba(228, 0, 43), false},
    {"malaysia", Rgba(204, 0, 1), Rgba(255, 255, 255), Rgba(1, 0, 102), false},
    {"brazil", Rgba(0, 156, 59), Rgba(255, 223, 0), Rgba(0, 39, 118), false},
    {"sanmarin", Rgba(255, 255, 255), Rgba(94, 182, 228), Rgba(94, 182, 228), false},
    {"spain", Rgba(170, 21, 27), Rgba(241, 191, 0), Rgba(170, 21, 27), false},
    {"austria", Rgba(237, 41, 57), Rgba(255, 255, 255), Rgba(237, 41, 57), false},
    {"monaco", Rgba(206, 17, 38), Rgba(255, 255, 255), Rgba(255, 255, 255), false},
    {"canada", Rgba(255, 0, 0), Rgba(255, 255, 255), Rgba(255, 0, 0), true},
    {"eu", Rgba(0, 51, 153), Rgba(255, 204, 0), Rgba(0, 51, 153), false},
    {"france", Rgba(0, 35, 149), Rgba(255, 255, 255), Rgba(237, 41, 57), true},
    {"uk", Rgba(1, 33, 105), Rgba(200, 16, 46), Rgba(255, 255, 255), false},
    {"germany", Rgba(0, 0, 0), Rgba(221, 0, 0), Rgba(255, 206, 0), false},
    {"hungary", Rgba(206, 41, 57), Rgba(255, 255, 255), Rgba(71, 112, 80), false},
    {"belgium", Rgba(0, 0, 0), Rgba(253, 218, 36), Rgba(239, 51, 64), true},
    {"italy", Rgba(0, 146, 70), Rgba(255, 255, 255), Rgba(206, 43, 55), true},
    {"usa", Rgba(178, 34, 52), Rgba(255, 255, 255), Rgba(60, 59, 110), false},
    {"japan", Rgba(255, 255, 255), Rgba(188, 0, 45), Rgba(255, 255, 255), true},
    {"argentin", Rgba(116, 172, 223), Rgba(255, 255, 255), Rgba(116, 172, 223), false},
    {"finland", Rgba(255, 255, 255), Rgba(0, 47, 108), Rgba(255, 255, 255), false},
    {"luxembou", Rgba(237, 41, 57), Rgba(255, 255, 255), Rgba(0, 161, 222), false},
    {"netherla", Rgba(174, 28, 40), Rgba(255, 255, 255), Rgba(33, 70, 139), false},
    {"columbia", Rgba(252, 209, 22), Rgba(0, 56, 147), Rgba(206, 17, 38), false},
};

const Flag* FindFlag(const std::string& name) {
  for (const Flag& f : kFlags)
    if (name == f.name) return &f;
  return nullptr;
}

}  // namespace

const std::vector<Picture>& Pictures() {
  static const std::vector<Picture> pictures = [] {
    std::vector<Picture> p = {
        // The start-up pages and the backdrop.
        {"pressstart", 512, 512},
        {"ntscpressstart", 512, 512},
        {"legalscreen2", 512, 512},
        {"legalscreen_NTSC", 512, 512},
        {"legal_new_NTSC", 512, 512},
        {"webaddress_eu", 512, 512},
        {"webaddress_us", 512, 512},
        {"webaddress_jp", 512, 512},
        {"backdrop_ntsc", 512, 512},
        // The noise and reflection maps, the card and pop-up pictures.
        {"envmap", 64, 64},
        {"noisemap", 128, 128},
        {"popup1", 128, 128},
        {"popup2", 128, 128},
        {"flipflop", 64, 32},
        {"memcard1", 64, 64},
        {"memcard2", 64, 64},
        {"one", 32, 32},
        {"two", 32, 32},
        // The button prompts.
        {"button-triangle", 16, 16},
        {"button-cross", 16, 16},
        {"button-circle", 16, 16},
        // The menus' single pictures.
        {"ring", 64, 64},
        {"bigring", 128, 128},
        {"dot", 16, 16},
        {"clock", 64, 64},
        {"practspl", 64, 64},
        {"snglespl", 64, 64},
        {"lapsel", 128, 128},
        {"player2x", 64, 64},
        {"lap2x", 64, 64},
        {"tanormal", 64, 64},
        {"tachall", 64, 64},
        {"gridmark", 64, 64},
        {"p1icon", 32, 32},
        {"p2icon", 32, 32},
        {"thinline", 64, 4},
        // The grid page's start-line column.
        {"grid", 32, 32},
        {"grid2", 32, 32},
    };
    for (const char* d : {"down", "up", "left", "right"}) {
      p.push_back({std::string("dpad-") + d + "-outline", 16, 16});
      p.push_back({std::string("dpad-") + d + "-press", 16, 16});
    }
    for (const char* h : {"highl_a", "highl_b", "highl_c", "highl_d"}) p.push_back({h, 128, 128});
    // The animated sets, each frame a step further round (the bands are 256 x 32).
    for (const fe_AnimatedSet& set : kFeAnimatedSets) {
      const bool band = std::string(set.name) == "backgd";
      for (int f = 1; f <= set.frames; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%02d", set.name, f);
        p.push_back({name, band ? 256 : 64, band ? 32 : 64, static_cast<double>(f - 1) / set.frames});
      }
    }
    for (const Flag& f : kFlags) p.push_back({f.name, 64, 64});
    for (const char* icon : kFeForecastIcon) p.push_back({icon, 32, 32});
    char name[32];
    for (int t = 0; t < kFeRosterTeams; ++t) {
      std::snprintf(name, sizeof name, kFeTeamCarPicture, t);
      p.push_back({name, 128, 128});
      std::snprintf(name, sizeof name, kFeTeamLogoPicture, t);
      p.push_back({name, 64, 64});
    }
    for (int d = 0; d < kFeRosterDrivers; ++d) {
      std::snprintf(name, sizeof name, kFeDriverPortraitPicture, d);
      p.push_back({name, 64, 64});
      std::snprintf(name, sizeof name, kFeDriverBadgePicture, d);
      p.push_back({name, 32, 32});
      std::snprintf(name, sizeof name, kFeDriverPicture, d);
      p.push_back({name, 64, 64});
    }
    for (int set = 0; set < kFeGallerySets; ++set) {
      for (int e = 0; e < kFeGalleryPictures; ++e) {
        std::snprintf(name, sizeof name, kFeGalleryPicture, set, e);
        p.push_back({name, 128, 128});
        p.push_back({std::string(name) + "thb", 32, 32});
      }
    }
    return p;
  }();
  return pictures;
}

const std::vector<std::string>& PackedPictures() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {"button-triangle", "button-cross", "button-circle", "popup1", "popup2", "flipflop"};
    for (const char* d : {"down", "up", "left", "right"}) {
      n.push_back(std::string("dpad-") + d + "-outline");
      n.push_back(std::string("dpad-") + d + "-press");
    }
    return n;
  }();
  return names;
}

texture::Texture DrawPicture(const Picture& picture) {
  const std::uint32_t h = Hash(picture.name);
  texture::Texture t;
  texture::Level level;
  level.width = picture.width;
  level.height = picture.height;
  level.indices.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  const Flag* flag = FindFlag(picture.name);
  // The backdrop's bands: a calm banner, deep red to orange along its length, with a
  // light edge above and below; the frames move the shading along.
  const bool band = picture.name.rfind("backgd", 0) == 0;
  // The card check's highlight band: "highl_a" to "highl_d" side by side make one
  // 512 x 128 band, deep blue, lit along its middle and brightest at the page's centre,
  // with a light edge above and below.
  const bool highlight = picture.name.size() == 7 && picture.name.rfind("highl_", 0) == 0;
  if (band) {
    t.palette = Ramp(Rgba(90, 8, 16), Rgba(240, 150, 40));
  } else if (highlight) {
    t.palette = Ramp(Rgba(4, 10, 40), Rgba(120, 160, 230));
  } else if (flag) {
    t.palette[0] = flag->a;
    t.palette[1] = flag->b;
    t.palette[2] = flag->c;
  } else {
    t.palette = Ramp(Rgba(static_cast<int>(h & 63), static_cast<int>(h >> 6 & 63), static_cast<int>(h >> 12 & 63) + 32),
                     Rgba(160 + static_cast<int>(h >> 18 & 63), 160 + static_cast<int>(h >> 24 & 63), 200));
  }
  const double frequency = 2.0 + (h >> 8 & 7);
  const double phase = 2.0 * 3.14159 * picture.phase;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      int v;
      if (band) {
        const double fx = static_cast<double>(x) / picture.width;
        const bool edge = y < 3 || y >= picture.height - 3;
        v = edge ? 255 : static_cast<int>(std::lround(127.0 + 96.0 * std::sin(2.0 * 3.14159 * fx + phase)));
      } else if (highlight) {
        const double fx = (128.0 * (picture.name[6] - 'a') + x + 0.5) / 512.0;
        const double fy = (y + 0.5) / picture.height;
        const double along = 0.45 + 0.55 * std::sin(3.14159 * fx);
        const double across = 1.0 - 0.7 * (2.0 * fy - 1.0) * (2.0 * fy - 1.0);
        const bool edge = y < 2 || y >= picture.height - 2;
        v = edge ? 255 : static_cast<int>(std::lround(200.0 * along * across));
      } else if (flag) {
        const int along = flag->vertical ? x * 3 / picture.width : y * 3 / picture.height;
        v = along;
      } else {
        // A diagonal gradient with soft waves and a frame: every picture its own.
        const double fx = static_cast<double>(x) / picture.width, fy = static_cast<double>(y) / picture.height;
        double s = 0.55 * (fx + fy) + 0.2 * std::sin(frequency * 3.14159 * fx + phase) * std::cos(frequency * 2.1 * fy);
        const bool edge = x < 2 || y < 2 || x >= picture.width - 2 || y >= picture.height - 2;
        if (edge) s = 1.0;
        v = static_cast<int>(std::lround(std::fmin(1.0, std::fmax(0.0, s)) * 255.0));
      }
      level.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(v);
    }
  }
  t.levels.push_back(std::move(level));
  return t;
}

const std::vector<FlagStrip>& FlagStrips() {
  static const std::vector<FlagStrip> strips = {
      {.x = -10, .y = 24, .width = 532, .height = 35, .textureWidth = 256, .textureHeight = 32},
      {.x = -10, .y = 396, .width = 532, .height = 35, .textureWidth = 256, .textureHeight = 32},
      {.x = 0, .y = 0, .width = 180, .height = 140, .textureWidth = 64, .textureHeight = 64},
  };
  return strips;
}

const std::u16string& LanguageTitle() {
  static const std::u16string title =
      u"\u30b3\u30e1\u30f3\u30c6\u30fc\u30bf\u30fc\u306e\u97f3\u58f0\u3092\u9078\u629e\u3057\u3066\u4e0b\u3055\u3044";
  return title;
}

std::vector<font::FontDesign> FrontEndFonts(const std::u16string& japaneseText) {
  const std::string dir = "/usr/share/fonts/truetype/dejavu/";
  const std::string sans = dir + "DejaVuSans.ttf", sansBold = dir + "DejaVuSans-Bold.ttf",
                    monoBold = dir + "DejaVuSansMono-Bold.ttf";
  const std::string cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  // Latin-1, and the delete and end marks 0x8E and 0x9E drawn as an arrow and a block.
  std::u16string latin = Range(0x20, 0x7e) + Range(0xa1, 0xac) + Range(0xae, 0xff) + u"\u008e\u009e";
  std::u16string drawn(latin.size(), 0);
  drawn[drawn.size() - 2] = u'\u2190';
  drawn[drawn.size() - 1] = u'\u25a0';
  std::set<char16_t> seen(latin.begin(), latin.end());
  std::u16string japanese = latin;
  for (char16_t c : japaneseText + LanguageTitle())
    if (c >= 0x20 && seen.insert(c).second) japanese += c;
  std::u16string japaneseDrawn = drawn;
  japaneseDrawn.resize(japanese.size(), 0);
  const std::u16string digits = u" 0123456789:.+-/%";
  // The small text stacks its lines 13 units (6.5 rows) apart (the grid page's code over
  // its team, the prompts' two lines): its Latin letters are the small pixel design's,
  // whose capitals stand 5 rows high, and the few signs it has not drawn come from the
  // file at the size of its capitals.
  const font::PixelDesign* pixels = &font::SmallPixelDesign();
  std::vector<font::FontDesign> fonts = {
      {"FE_small", sans, "", 7, latin, drawn, 256, 128, pixels},
      {"FE_main", sansBold, "", 12, latin, drawn, 256, 128},
      {"FE_title", sansBold, "", 16, latin, drawn, 256, 256},
      {"FE_huge", monoBold, "", 28, digits, {}, 256, 128},
      {"FE_Count", monoBold, "", 16, digits, {}, 128, 128},
      {"FE_japv", cjk, "JP", 10, japanese, japaneseDrawn, 256, 256, pixels},
      {"FE_japu", cjk, "JP", 12, japanese, japaneseDrawn, 256, 256},
      {"FE_japt", cjk, "JP", 16, japanese, japaneseDrawn, 256, 256},
  };
  return fonts;
}

std::vector<Outline> TrackOutlines(int points) {
  // Calendar order, by the circuits' short names.
  static const char* const kCalendar[17] = {"melbourn", "malaysia", "brazil",   "sanmarin", "spain",    "austria",
                                            "montecar", "canada",   "nurburgr", "france",   "silverst", "hockenhe",
                                            "hungaror", "spa",      "monza",    "indy",     "suzuka"};
  std::vector<Outline> out;
  for (const char* name : kCalendar) {
    int index = -1;
    for (int i = 0; i < names::kCircuitCount; ++i)
      if (std::string(names::kCircuits[i]) == name) index = i;
    if (index < 0) throw std::runtime_error(std::string("no circuit ") + name);
    const circuit::Circuit c = circuit::GenerateWithoutSurface(index);
    const circuit::Curve* line = c.Find("racingline");
    if (!line || line->points.size() < 2) throw std::runtime_error(std::string("no racing line of ") + name);
    // Evenly along the line by index, (x, height, z). The text form's units are sized so
    // that the loader's scale (0.3, or 0.2 for the sixteenth track) makes every circuit
    // 360 units across its longer side, as wide as the outline view shows well.
    Outline o;
    const std::size_t n = line->points.size();
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (const circuit::Point& p : line->points) {
      lo[0] = std::min(lo[0], p.x);
      hi[0] = std::max(hi[0], p.x);
      lo[1] = std::min(lo[1], p.z);
      hi[1] = std::max(hi[1], p.z);
    }
    const float extent = std::max({hi[0] - lo[0], hi[1] - lo[1], 1.0f});
    const float units = 360.0f / (out.size() == 15 ? 0.2f : 0.3f) / extent;
    for (int i = 0; i < points; ++i) {
      const circuit::Point& p = line->points[static_cast<std::size_t>(i) * n / static_cast<std::size_t>(points)];
      o.push_back({p.x * units, p.y * units, p.z * units});
    }
    out.push_back(std::move(o));
  }
  return out;
}

void AddFrontEndData(iso::Tree& tree, const std::vector<Outline>& given) {
  // The pack's pictures are found in it by name (their names, with hyphens, are not
  // names the disc can hold); every other picture is a file.
  const std::vector<std::string>& packed = PackedPictures();
  for (const Picture& p : Pictures())
    if (std::find(packed.begin(), packed.end(), p.name) == packed.end())
      texture::AddDump(tree, "fife\\textures\\" + p.name, DrawPicture(p));
  std::vector<PackEntry> pack;
  for (const std::string& name : PackedPictures())
    for (const Picture& p : Pictures())
      if (p.name == name) pack.push_back({name, DrawPicture(p)});
  tree.AddFile("fife\\FeData\\fetex", TexturePackBytes(pack));
  // The flags of the language pages (or MAIN) after a reset, and MAIN's on the first
  // entry, which follows the language pages without a reset.
  int number = 0;
  for (int round = 0; round < 2; ++round)
    for (const FlagStrip& s : FlagStrips()) tree.AddFile("fife\\FEData\\flag" + std::to_string(number++), FlagFileBytes(s));
  // Region 2's texts: its English and Japanese tables.
  std::u16string japanese;
  for (const char* language : {"en", "ja"})
    for (const std::u16string& s : strings::LanguageTexts(language)) japanese += s;
  for (const font::FontDesign& f : FrontEndFonts(japanese)) {
    const font::RenderedFont r = font::Render(f);
    tree.AddFile("fife\\fefonts\\" + f.name + ".txt", std::string_view(r.metrics));
    texture::AddDump(tree, "fife\\textures\\" + f.name, r.atlas);
  }
  const std::vector<Outline> outlines = given.empty() ? TrackOutlines(kDemoOutlinePoints) : given;
  tree.AddFile("fife\\fedata\\trackdat2.kgm", std::string_view(OutlineTextBytes(outlines)));
  tree.AddFile("fife\\fedata\\trackdat2.bin", OutlineBinaryBytes(CentreAndScale(outlines)));
}

}  // namespace fedata
