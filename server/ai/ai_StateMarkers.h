// The computer drivers' state markers of a loaded track: the track cut into driving
// sections at its "ai s<n>" events (each with the radius, length and turn of the racing,
// inner and outer lines over it), and a table of the road's widths at every racing-line
// point. The race server builds them when it loads a track and frees them with the
// track state.
//
// The sections are built by the computer drivers' path code, which is not part of the
// program yet: Load leaves the markers empty, and a driver record without a section
// brakes and does not steer.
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

  // Empties both tables and builds them for the server's loaded track. Nothing is
  // built yet: the markers stay empty.
  void Load(vantrasv_Server* server);
  // Frees every section and both tables.
  void Free();

  int SectionCount() const { return static_cast<int>(m_Sections.size()); }
  const ai_Section* Section(int i) const { return m_Sections[static_cast<std::size_t>(i)]; }
  int WidthCount() const { return static_cast<int>(m_Widths.size()); }

 private:
  std::vector<ai_Section*> m_Sections;
  std::vector<ai_WidthEntry> m_Widths;
};
