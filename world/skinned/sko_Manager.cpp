/*
 * Holds the one manager record in a file-local object. LoadInfo reads a track's information file
 * once per track and session; ReadInfo copies the bytes, and race_ClampSectorTimes repairs the
 * sector times. The creation functions fill the record's pointers to the crowd, pit crew, podium,
 * cockpit and timer, most deleting any earlier object first. DestroyAll deletes them all and
 * clears infoLoaded, so the next LoadInfo reads again. ForgetMachine instead zeroes the whole
 * record without deleting anything.
 */
#include "world/skinned/sko_Manager.h"

#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/system/FatalErrorScreen.h"
#include "hud/screens/scr_Podium.h"
#include "world/skinned/sko_Client.h"
#include "world/skinned/sko_Cockpit.h"
#include "world/skinned/sko_Marshals.h"
#include "world/skinned/sko_PitCrew.h"
#include "world/skinned/sko_Podium.h"
#include "world/skinned/sko_Timer.h"

namespace {

sko_ManagerState s_State;

constexpr float kSectorMin = 10.0f;
constexpr float kSectorMax = 50.0f;
// The value given to any time outside 10..50 s.
constexpr float kSectorUnknown = 20.0f;

}  // namespace

sko_ManagerState* sko_Manager::Get() { return &s_State; }

void sko_Manager::ReadInfo(const std::uint8_t* bytes, int count) {
  // Zeroing first means a short read leaves the rest 0; a 240-byte file gives all-zero sector
  // times, which the clamp turns into 20.
  std::memset(&s_State.trackInfo, 0, sizeof s_State.trackInfo);
  if (count > sko_TrackInfo::kBytes) count = sko_TrackInfo::kBytes;
  if (bytes != nullptr && count > 0) std::memcpy(&s_State.trackInfo, bytes, static_cast<std::size_t>(count));
  race_ClampSectorTimes();
}

void sko_Manager::LoadInfo(const char* trackName) {
  // A track already read this session is not read again; a different name clears the flag and
  // rereads.
  if (s_State.infoLoaded && std::strcmp(s_State.trackName, trackName) == 0) return;
  s_State.infoLoaded = 0;
  std::memset(&s_State.trackInfo, 0, sizeof s_State.trackInfo);
  char path[128];
  std::snprintf(path, sizeof path, "tracks\\skomaninf\\%s.bin", trackName);
  io_Stream* stream = fs_FileSystem::Get().Open(path);
  if (stream == nullptr) {
    // The second name reuses the buffer, so the fatal message names the second path.
    std::snprintf(path, sizeof path, "tracks\\pits\\pitpos%s.bin", trackName);
    stream = fs_FileSystem::Get().Open(path);
  }
  // mend: a track with neither file went on with a printed line and zeroed pit boxes
  // and sector times, so the pit crew stood at the origin and every reference time was
  // the "unknown" 20 s; like every missing track file it is fatal.
  if (stream == nullptr) FatalErrorScreen("sko_Manager::LoadInfo() file '%s' not found!\n", path);
  std::uint8_t bytes[sko_TrackInfo::kBytes];
  int count = 0;
  // Reads loop because one read may return fewer bytes; the loop ends at 1824 bytes or when a read
  // returns 0 or less.
  while (count < sko_TrackInfo::kBytes) {
    const int n = stream->Read(bytes + count, sko_TrackInfo::kBytes - count);
    if (n <= 0) break;
    count += n;
  }
  delete stream;
  ReadInfo(bytes, count);
  s_State.infoLoaded = 1;
  // The name is cut to 39 characters, so a longer name never compares equal and is read again each
  // time.
  std::snprintf(s_State.trackName, sizeof s_State.trackName, "%s", trackName);
}

void sko_Manager::LoadInfo(sko_Client* client) {
  // mend: a client without its race description was read on as if it had one.
  if (!client->SkoHasRaceDescription()) FatalErrorScreen("sko_Manager::LoadInfo() pClient->m_pGrandPrix==NULL!\n");
  if (client->SkoTrackName() != nullptr) LoadInfo(client->SkoTrackName());
}

void sko_Manager::Forget() { s_State.infoLoaded = 0; }

void sko_Manager::ForgetMachine() {
  std::memset(&s_State, 0, sizeof s_State);
  sko_Timer::ForgetMachine();
}

namespace {

// Without a ceremony, the screen is given its own veil threshold as the fade.
int PodiumFade() { return s_State.podium != nullptr ? s_State.podium->GetFade() : scr_Podium::kVeilThreshold; }

}  // namespace

sko_Timer* sko_Manager::EnsureTimer() {
  // An existing sko_Timer instance is taken over rather than a second one made; DestroyAll deletes
  // whichever is held.
  if (s_State.timer == nullptr) s_State.timer = sko_Timer::Get() != nullptr ? sko_Timer::Get() : new sko_Timer;
  return s_State.timer;
}

void sko_Manager::Init(sko_Client* client) {
  if (client == nullptr) return;
  const char* track = client->SkoTrackName();
  if (track != nullptr && std::strcmp(track, "test") != 0) LoadInfo(client);
  // A crowd of an earlier track load stands in that track's stands: it goes.
  delete s_State.marshals;
  s_State.marshals = nullptr;
  // Otherwise the crowd stays null, since it was deleted above.
  if (client->SkoHasRaceDescription() && client->SkoSpareWord() < 2) s_State.marshals = new sko_Marshals(client);
  EnsureTimer();
}

void sko_Manager::CreatePitCrewAndCockpit(sko_Client* client) {
  if (client == nullptr) return;
  if (client->SkoHasRaceDescription()) {
    const int type = client->SkoGameType();
    const bool single = type == 0 || type == 7;
    // Type 3 with session kind 7 gets the pit board and a crew; type 5 gets only the cockpit.
    if (single || ((type == 3 || type == 4) && client->SkoSessionKind() == 7)) {
      if (!single) client->SkoCreatePitBoard();
      delete s_State.pitCrew;
      s_State.pitCrew = new sko_PitCrew(client);
      s_State.pitCrew->SetCarParts(0, 5, 0);
      s_State.pitCrew->Reset();
      if (single) s_State.pitCrew->SetTeam(0);
    }
  }
  // An existing cockpit, including a helmet-mode one from CreateHelmets, is kept.
  if (s_State.cockpit == nullptr) s_State.cockpit = new sko_Cockpit(client, 0);
}

sko_PitCrew* sko_Manager::MakePitCrew(sko_Client* client) {
  // An existing crew is returned as it is, with its team unchanged.
  if (s_State.pitCrew == nullptr) {
    s_State.pitCrew = new sko_PitCrew(client);
    s_State.pitCrew->SetTeam(1);
  }
  return s_State.pitCrew;
}

void sko_Manager::CreateHelmets(sko_Client* client) {
  // Any earlier cockpit, in-car or helmet, is replaced.
  delete s_State.cockpit;
  s_State.cockpit = new sko_Cockpit(client, 1);
}

void sko_Manager::ResetPitCrew() {
  if (s_State.pitCrew != nullptr) s_State.pitCrew->Abort();
}

sko_Podium* sko_Manager::CreatePodium(const int* paused) {
  // The pit crew goes when the ceremony starts.
  delete s_State.pitCrew;
  s_State.pitCrew = nullptr;
  EnsureTimer();
  delete s_State.podium;
  s_State.podium = new sko_Podium(paused);
  static const int kDefaultFinishers[3] = {1, 2, 6};
  s_State.podium->SetFinishers(kDefaultFinishers);
  scr_Podium::SetFadeHook(&PodiumFade);
  return s_State.podium;
}

void sko_Manager::DestroyAll() {
  delete s_State.marshals;
  s_State.marshals = nullptr;
  delete s_State.pitCrew;
  s_State.pitCrew = nullptr;
  delete s_State.podium;
  s_State.podium = nullptr;
  delete s_State.cockpit;
  s_State.cockpit = nullptr;
  delete s_State.timer;
  s_State.timer = nullptr;
  // The podium screen never survives into the next race.
  delete scr_Podium::Current();
  scr_Podium::SetCurrent(nullptr);
  scr_Podium::SetFadeHook(nullptr);
  s_State.infoLoaded = 0;
}

void race_ClampSectorTimes() {
  for (auto& row : s_State.trackInfo.sectorTimes) {
    for (float& t : row) {
      // Written so that a NaN fails the test and is replaced too.
      if (!(t >= kSectorMin && t <= kSectorMax)) t = kSectorUnknown;
    }
  }
}
