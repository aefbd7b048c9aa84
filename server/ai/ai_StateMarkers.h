// The computer drivers' state markers of a loaded track: the track cut into driving
// sections at its "ai s<n>" events (each with the radius, length and turn of the racing,
// inner and outer lines over it), and a table of the road's widths at every racing-line
// point. The race server builds them when it loads a track and frees them with the
// track state.
//
// A track without the event "ai s0" has no sections: every racing-line point gets
// widths of 5 m on both sides, and a driver record without a section brakes and does
// not steer.
#pragma once

#include <vector>

class crv_Curve;
class vantrasv_Server;

// One path's piece over a section.
struct ai_SectionPath {
  float radius;  // three-point radius over the piece
  float length;  // points from start to end (round the lap)
  float turn;    // heading change over the piece, degrees
  float startX, startZ;
  float endX, endZ;
  const crv_Curve* path;
  int startIndex;
  int endIndex;
};

// One section of the track, from its "ai s<n>" event to the next section's.
struct ai_Section {
  float initialSpeed;      // 999.0
  float initialMark;       // -1.0
  float cornerSpeedLimit;  // min(100, sqrt(racing radius x 26.73))
  int number;              // n of the section's event
  ai_SectionPath inner;
  ai_SectionPath outer;
  ai_SectionPath racing;
};

// The road's width at one racing-line point.
struct ai_WidthEntry {
  float outerDistance;  // metres to the nearest outer-line point
  float innerDistance;  // metres to the nearest inner-line point
  int innerIndex;
  int outerIndex;
};

// A driver's current section and the one after it.
struct ai_SectionPair {
  const ai_Section* current;
  const ai_Section* next;
};

class ai_StateMarkers {
 public:
  ai_StateMarkers() = default;
  ~ai_StateMarkers() { Free(); }
  ai_StateMarkers(const ai_StateMarkers&) = delete;
  ai_StateMarkers& operator=(const ai_StateMarkers&) = delete;

  // Empties both tables and builds them for the server's loaded track (Build).
  void Load(vantrasv_Server* server);
  // One section per event "ai s<n>" of the racing line's event list, n = 0, 1, 2, ...
  // up to the first number missing; each runs to the next one's point, the last to
  // section 0's. Then the width table (BuildWidths), or widths of 5 m everywhere when
  // there is no section.
  void Build(vantrasv_Server* server);
  // Frees every section and both tables.
  void Free();

  // The first section whose racing-line range holds the point; the last section when
  // none does (it wraps past the end of the line); 0 without sections.
  int FindSection(int racingPoint) const;
  // Section index and the one after it (section 0 after the last). Both null without
  // sections or for an index outside them.
  ai_SectionPair SectionPair(int index) const;
  // The road's inner and outer distance at a racing-line point (5 and 5 outside the
  // table).
  void WidthAt(int racingPoint, float& inner, float& outer) const;
  // The nearest inner and outer line indices at a racing-line point, as floats.
  void NearestAt(int racingPoint, float& inner, float& outer) const;

  int SectionCount() const { return static_cast<int>(m_Sections.size()); }
  const ai_Section* Section(int i) const { return m_Sections[static_cast<std::size_t>(i)]; }
  int WidthCount() const { return static_cast<int>(m_Widths.size()); }
  const ai_WidthEntry& Width(int i) const { return m_Widths[static_cast<std::size_t>(i)]; }

 private:
  void BuildWidths(const crv_Curve& line, const crv_Curve* inner, const crv_Curve* outer);

  std::vector<ai_Section*> m_Sections;
  std::vector<ai_WidthEntry> m_Widths;
};
