// The race server's track load: the surface, the path curves dropped onto it, the grid
// and pit position sets, and the event lists that steer the computer drivers and time the
// laps; the height and polygon queries that placing a car uses.
#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/system/FatalErrorScreen.h"
#include "core/system/FrontEndSettings.h"
#include "core/text/str_String.h"
#include "server/net/net_Message.h"
#include "server/physics/col_TrackSurface.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/crv_CurveCache.h"
#include "server/physics/crv_CurveSet.h"
#include "server/physics/sv_Entity.h"
#include "server/physics/sv_StateBuffer.h"
#include "server/race/info_Track.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/trk_EventList.h"
#include "server/race/trk_GridPositions.h"
#include "server/race/vantrasv_Server.h"
#include "world/skinned/sko_Manager.h"
#include "world/weather/wx_Profiles.h"
#include "world/weather/wx_Weather.h"

namespace {

// The triangle the height and polygon queries found last, shared by both (the track
// load forgets it).
int s_PolygonCache = -1;

constexpr int kBaseNameSize = 40;
constexpr int kCurveNameSize = crv_Curve::kNameSize;

// The base name of a track's file name "tracks\<base>\...": the text after "tracks\"
// (without regard to case) up to the next "\". False for a name not under "tracks\" or
// a base too long for its field.
bool BaseName(const char* name, char (&base)[kBaseNameSize]) {
  static const char kPrefix[] = "tracks\\";
  const std::size_t prefix = sizeof kPrefix - 1;
  if (std::strlen(name) < prefix || Str_CompareNNoCase(name, kPrefix, static_cast<int>(prefix)) != 0) return false;
  const char* start = name + prefix;
  const char* end = std::strchr(start, '\\');
  const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
  if (length == 0 || length >= kBaseNameSize) return false;
  std::memcpy(base, start, length);
  base[length] = '\0';
  return true;
}

// i brought into 0 .. n - 1 by taking n off once when it is n or more.
int WrapOnce(int i, int n) { return i >= n ? i - n : i; }

}  // namespace

void sv_DropCurveOnSurface(crv_Curve* curve) {
  const col_TrackSurface* surface = col_TrackSurface::Get();
  int cache = -1;
  for (Vec4& p : curve->Points()) {
    const int t = surface->Locate(cache, p.x, p.z);
    if (t < 0) continue;
    cache = t;
    int hint = t;
    int found = 0;
    const float height = surface->HeightAtXZ(p.x, p.z, hint, found);
    if (found) p.y = height;
  }
}

void vantrasv_Server::TransferPolygonCache(sv_StateBuffer& buffer) { buffer.Field(s_PolygonCache); }

int vantrasv_Server::LocateCached(float x, float z) {
  const col_TrackSurface* surface = col_TrackSurface::Get();
  int t = surface->Locate(s_PolygonCache, x, z);
  if (t < 0) {
    s_PolygonCache = -1;
    t = surface->Locate(-1, x, z);
  }
  if (t >= 0) s_PolygonCache = t;
  return t;
}

float vantrasv_Server::GetHeight(float x, float z) {
  const int t = LocateCached(x, z);
  if (t < 0) FatalErrorScreen("Couldn't get height for pos %f,%f\n", static_cast<double>(x), static_cast<double>(z));
  int hint = t;
  int found = 0;
  return col_TrackSurface::Get()->HeightAtXZ(x, z, hint, found);
}

int vantrasv_Server::GetPolygon(float x, float z) {
  const int t = LocateCached(x, z);
  if (t < 0) FatalErrorScreen("Couldn't get polygon for pos %f,%f\n", static_cast<double>(x), static_cast<double>(z));
  return t;
}

void vantrasv_Server::ReleaseTrack() {
  sv_TrackState& track = *m_pTrackState;
  if (track.curveSet != nullptr) crv_CurveCache::Get()->Release(track.curveSet);
  track.Clear();
  col_TrackSurface::Get()->Free();
  m_PendingRestart = 0;
}

void vantrasv_Server::LoadTrack(const char* name) {
  s_PolygonCache = -1;
  m_TrackSurfaceLoaded = 0;
  // mend: a name that did not begin with "tracks\" left the base name unset, and every
  // file named after it (grid, pits, event lists) was looked for under whatever the
  // buffer held. Such a name is refused and nothing is loaded.
  char base[kBaseNameSize];
  if (!BaseName(name, base)) {
    std::printf("vantrasv_Server::LoadTrack: %s is not a track (tracks\\<track>\\<track>)\n", name);
    return;
  }
  // Whatever an earlier load of this server left goes first.
  sv_TrackState& track = *m_pTrackState;
  if (track.curveSet != nullptr) crv_CurveCache::Get()->Release(track.curveSet);
  track.Clear();
  for (int i = 0; i < kObjectSlots; ++i) ClearObject(i);
  track.gridPositions = new trk_GridPositions(base, "grid");
  track.pitPositions = new trk_GridPositions(base, "pits");

  // Without a surface nothing else is loaded and the clients are not told (a session
  // start then stops the program; "sv track" leaves it at the report).
  io_Stream* probe = fs_FileSystem::Get().OpenWithExtension(name, ".sod");
  if (probe == nullptr) {
    std::fprintf(stderr, "vantrasv_Server::LoadTrack: %s.sod does not open: no track surface\n", name);
    return;
  }
  delete probe;
  col_TrackSurface::Get()->Load(name);
  m_TrackSurfaceLoaded = 1;
  // The sector reference table, unless a client of this session read it already.
  sko_Manager::LoadInfo(base);

  track.curveSet = crv_CurveCache::Get()->Acquire(name);
  crv_CurveSet* curves = track.curveSet;
  if (curves == nullptr) std::fprintf(stderr, "vantrasv_Server::LoadTrack: %s.crv does not open: no curves\n", name);
  if (curves != nullptr) {
    track.innerLine = curves->Find("innerline") != nullptr ? curves->Find("innerline") : curves->Find("innerspline");
    track.outerLine = curves->Find("outerline") != nullptr ? curves->Find("outerline") : curves->Find("outerspline");
    if (track.innerLine != nullptr) sv_DropCurveOnSurface(track.innerLine);
    if (track.outerLine != nullptr) sv_DropCurveOnSurface(track.outerLine);
    track.racingLine = curves->Find("racingline") != nullptr ? curves->Find("racingline") : curves->Find("raceline");
    track.pitLane = curves->Find("pitlane");
    if (track.pitLane != nullptr) {
      sv_DropCurveOnSurface(track.pitLane);
      track.pitLaneEvents = new trk_EventList(base, "pitlane", track.pitLane, 1);
    }
    crv_Curve* const pitLane = track.pitLane;

    // The pit boxes: box k between the ends of pit-out curves 2k - 1 and 2k.
    char curveName[kCurveNameSize];
    char text[64];
    for (int k = 1; k <= 11; ++k) {
      std::snprintf(curveName, sizeof curveName, "pitout%d", 2 * k - 1);
      const crv_Curve* first = curves->Find(curveName);
      std::snprintf(curveName, sizeof curveName, "pitout%d", 2 * k);
      const crv_Curve* second = curves->Find(curveName);
      if (first == nullptr || second == nullptr || first->PointCount() == 0 || second->PointCount() == 0) continue;
      // mend: pit-out curves on a track without a pit lane were measured against the
      // missing pit lane. Without one there are no pit boxes to mark.
      if (pitLane == nullptr) {
        std::printf("vantrasv_Server::LoadTrack: %s has pit-out curves but no pit lane\n", name);
        break;
      }
      const int a = pitLane->NearestPoint(first->Point(first->PointCount() - 1));
      const int b = pitLane->NearestPoint(second->Point(second->PointCount() - 1));
      std::snprintf(text, sizeof text, "ai pit%d", k);
      track.pitLaneEvents->AddString(a - 20, text);
      std::snprintf(text, sizeof text, "ai pitstop%d", k);
      track.pitLaneEvents->AddString(a + (b - a) / 2 - 5, text);
    }

    const race_GrandPrix* description = m_pRaceState->grandPrix;
    m_NotSpa = description != nullptr && description->track != nullptr &&
                       Str_CompareNoCase(description->track->name, "spa") == 0
                   ? 0
                   : 1;

    // The garage entries.
    for (int n = 1; n <= 22; ++n) {
      std::snprintf(curveName, sizeof curveName, "pitin%d", n);
      crv_Curve* entry = curves->Find(curveName);
      if (entry == nullptr) continue;
      sv_DropCurveOnSurface(entry);
      if (pitLane == nullptr || entry->PointCount() == 0) continue;
      trk_EventList* list = new trk_EventList(base, curveName, entry, 0);
      track.pitInEvents.push_back(list);
      const int p = pitLane->NearestPoint(entry->Point(entry->PointCount() - 1));
      std::snprintf(text, sizeof text, "ai pitin%d", n);
      track.pitLaneEvents->AddString(p - 25, text);
      list->AddString(entry->PointCount() - 3, "ai pitOutStop");
    }

    crv_Curve* const line = track.racingLine;
    if (line != nullptr && line->PointCount() > 0) {
      sv_DropCurveOnSurface(line);
      track.racingLineEvents = new trk_EventList(base, "racingline", line, 1);
      trk_EventList& events = *track.racingLineEvents;
      track.startFinishPoint = events.FindId("lap sf");
      events.AddString(track.startFinishPoint, "ai InLap");
      if (track.pitLaneEvents != nullptr) {
        static const char* const kPitOut[] = {"ai PitOut", "ai Pitout", "ai pitout", "ai pitOut"};
        for (const char* exitText : kPitOut) {
          const int id = track.pitLaneEvents->FindId(exitText);
          if (id < 0) continue;
          if (id < pitLane->PointCount()) track.pitExitPoint = line->NearestPoint(pitLane->Point(id));
          break;
        }
      }
      const int pitIn = events.FindId("ai PitIn");
      if (pitIn >= 0) {
        events.AddString(pitIn, "ai goslow");
      } else if (pitLane != nullptr && pitLane->PointCount() > 10) {
        events.AddString(line->NearestPoint(pitLane->Point(10)), "ai goslow");
      }
      const int n = line->PointCount();
      if (events.FindId("lap i1") < 0) events.AddString(WrapOnce(track.startFinishPoint + n / 3, n), "lap i1");
      if (events.FindId("lap i2") < 0) events.AddString(WrapOnce(track.startFinishPoint + 2 * (n / 3), n), "lap i2");
      track.stateMarkers.Load(this);
      curves->Remove("innerline");
      curves->Remove("outerline");
      track.innerLine = nullptr;
      track.outerLine = nullptr;

      for (int k = 1; k <= 22; ++k) {
        std::snprintf(curveName, sizeof curveName, "warmup%d", k);
        crv_Curve* warmup = curves->Find(curveName);
        if (warmup == nullptr || warmup->PointCount() == 0) continue;
        sv_DropCurveOnSurface(warmup);
        trk_EventList* list = new trk_EventList(base, curveName, warmup, 0);
        track.warmupEvents.push_back(list);
        const int p = line->NearestPoint(warmup->Point(0));
        std::snprintf(text, sizeof text, "ai warmup%d", k);
        events.AddString(p, text);
        list->AddString(warmup->PointCount() - 23, "ai warmupstop");
      }
    }
  }

  // Every client learns the start/finish point, the track and the objects already in
  // the simulation.
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_StartFinishPoint);
    area->WriteInt(track.startFinishPoint);
    area->End();
    area->Begin();
    area->WriteType(msg_TrackLoaded);
    area->WriteString(name);
    area->End();
    for (sv_Entity* object : m_pSimulator->Objects()) SendObject(c, object->ObjectIndex(), kObjectKindPiece, -1, object->Name());
  }

  if (g_GameMode == 0 || g_GameMode == 1 || g_GameMode == 2 || g_GameMode == 5) wx_GenerateProfiles(wx_GetProfiles());
}
