// The 128 x 128 map of the circuit in the lower right corner of the one-player HUD
// (centre 447, 274), with a dot for the player's car and, in the races of the weekend
// and quick-race modes, for the leader and the cars directly ahead and behind. It fades
// while the car view slides a flag indicator in, and is gone once the slide reaches 68.
//
// The map row comes from the track's "introNo" (0-16); a value outside the table has no
// row: the map then draws nothing (reported once, when it is made).
#pragma once

class gfx_Texture;

// A car as the map sees it: whether there is one, its world x and z, its race position
// (0 the leader) and whether the server has taken it out of the race.
struct hud_MapCar {
  int present = 0;
  float x = 0.0f;
  float z = 0.0f;
  int position = 0;
  int out = 0;
};

// What the map reads each frame: the car view's flag indicator (-1 none) and its slide
// count, and the cars (the client's leader, the car ahead of and behind the player's).
struct hud_MapFrame {
  int flag = -1;
  int slide = 0;
  hud_MapCar player;
  hud_MapCar leader;
  hud_MapCar ahead;
  hud_MapCar behind;
};

struct hud_MapRow {
  const char* name;  // maps\<name>
  int xOffset, yOffset;
  float xScale, yScale;  // world units per map unit
  double rotation;       // degrees
};

// The map rows by the track's "introNo".
inline constexpr int hud_kMapRows = 17;
inline constexpr hud_MapRow hud_kMapTable[hud_kMapRows] = {
    {"australia", -4, 0, 18.0f, 14.4f, 0.0},      {"austria", -4, 0, 11.25f, 9.0f, 0.0},
    {"spa", -4, 0, 19.0f, 15.2f, 0.0},            {"brazil", 0, 0, 9.0f, 9.0f, 135.0},
    {"great britain", -6, 0, 14.0f, 14.0f, 225.0}, {"canada", 26, 20, 16.0f, 16.0f, 250.0},
    {"europe", 0, 0, 14.0f, 14.0f, 90.0},         {"france", 0, 0, 8.125f, 6.5f, 180.0},
    {"germany", 36, 40, 16.5f, 16.5f, 315.0},     {"hungary", 0, 0, 11.25f, 9.0f, 180.0},
    {"italy", -4, 0, 20.0f, 18.0f, 240.0},        {"japan", -8, -6, 15.0f, 15.0f, 45.0},
    {"malaysia", 0, 0, 10.0f, 10.0f, 225.0},      {"monaco", 38, -40, 9.375f, 7.5f, 0.0},
    {"san marino", -4, 0, 16.25f, 13.0f, 0.0},    {"spain", 0, 0, 10.0f, 10.0f, 315.0},
    {"indy", -24, 14, 11.5f, 11.5f, 225.0},
};

class hud_TrackMap {
 public:
  static constexpr int kRows = hud_kMapRows;
  // The dot colours (GS words).
  static constexpr unsigned kLeaderRgb = 0x33337Fu;  // R 127, G 51, B 51
  static constexpr unsigned kAheadRgb = 0x336666u;   // 102, 102, 51
  static constexpr unsigned kBehindRgb = 0x337F33u;  // 51, 127, 51
  static constexpr unsigned kPlayerRgb = 0x7F4C4Cu;  // 76, 76, 127

  // introNo: the track's map row; othersShown: 1 when the other cars' dots are drawn
  // (a quick race, or a weekend's race).
  hud_TrackMap(int introNo, int othersShown);
  ~hud_TrackMap();
  hud_TrackMap(const hud_TrackMap&) = delete;
  hud_TrackMap& operator=(const hud_TrackMap&) = delete;

  // Others shown for a game type and session kind: quick race (5), or a weekend (3, 4)
  // in a race session (7).
  static int OthersShown(int gameType, int sessionKind);

  void Draw(const hud_MapFrame& frame);
  // The dot position of a world position (stored as DotX, DotY).
  void ToScreen(float x, float z);

  int HasRow() const { return m_pRow != nullptr; }
  int DotX() const { return m_DotX; }
  int DotY() const { return m_DotY; }
  // Last frame's drawing: the map's alpha (-1 nothing drawn), and the dots drawn, each
  // with its colour word, in order.
  int LastMapAlpha() const { return m_LastMapAlpha; }
  int LastDotCount() const { return m_LastDotCount; }
  unsigned LastDotColour(int i) const { return m_LastDotColour[i]; }
  int Faded() const { return m_Faded; }

 private:
  void DrawDot(const hud_MapCar& car, unsigned rgb, int alpha);

  const hud_MapRow* m_pRow = nullptr;
  gfx_Texture* m_pMap = nullptr;
  gfx_Texture* m_pBlobs = nullptr;
  int m_OthersShown;
  int m_Faded = 0;
  double m_Sin = 0.0;
  double m_Cos = 1.0;
  int m_DotX = 0;
  int m_DotY = 0;
  int m_LastMapAlpha = -1;
  int m_LastDotCount = 0;
  unsigned m_LastDotColour[4] = {};
};
