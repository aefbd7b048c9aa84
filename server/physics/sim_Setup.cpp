#include "server/physics/sim_Setup.h"

#include <cstdio>

#include "core/system/Options.h"
#include "core/text/str_String.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/col_SolidCache.h"
#include "server/physics/sv_CarStateBlocks.h"
#include "server/physics/sv_Piece.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_LapTracker.h"
#include "server/race/info_DriverList.h"
#include "server/race/info_TeamList.h"
#include "server/race/info_TrackList.h"

namespace {

sim_Setup* s_pSetup = nullptr;
sim_TyrePart* s_pPlayerTyrePart = nullptr;
int s_SelectedTrack = 0;

constexpr const char* kTyreFiles[3] = {"hard_compound", "soft_compound", "wets"};

}  // namespace

sim_Setup& sim_Setup::Get() {
  if (s_pSetup == nullptr) {
    s_pSetup = new sim_Setup;
    s_pSetup->Load();
  }
  return *s_pSetup;
}

bool sim_Setup::Exists() { return s_pSetup != nullptr; }

void sim_Setup::Destroy() {
  delete s_pSetup;
  s_pSetup = nullptr;
  s_pPlayerTyrePart = nullptr;
  sv_CarStateBlocks::Free();
}

void sim_Setup::ForgetMachine() {
  s_pSetup = nullptr;
  s_pPlayerTyrePart = nullptr;
  s_SelectedTrack = 0;
}

sim_TyrePart*& sim_Setup::PlayerTyrePart() { return s_pPlayerTyrePart; }

int& race_SelectedTrack() { return s_SelectedTrack; }

void SpreadEvenly(int* values, int a) {
  const int n = values[0];
  for (int i = 1; i <= n; ++i) values[i] = a * i / (n + 1);
}

// One allocation: the cars, their lap trackers, their driver records and their pieces.
struct sim_Setup::Pool {
  vantrasv_CarDynamics cars[kCars];
  race_LapTracker trackers[kCars];
  ai_Tracking records[kCars];
  sv_Piece pieces[kPieces];
};

sim_Setup::sim_Setup() = default;

sim_Setup::~sim_Setup() { delete m_pPool; }

void sim_Setup::Load() {
  // The descriptions the entries name.
  info_DriverList::Get();
  info_TeamList::Get();
  info_TrackList* tracks = info_TrackList::Get();

  const char* sharedPath = "setups\\shared.txt";
  if (!sim_ReadSetupFile(m_Shared, "shared", sharedPath)) std::printf("Setup : %s not found\n", sharedPath);
  m_Shared.Settle();

  char path[160];
  for (int compound = 0; compound < 3; ++compound) {
    std::snprintf(path, sizeof path, "setups\\tyres\\%s.txt", kTyreFiles[compound]);
    sim_ReadSetupFile(m_Tyres[compound], kTyreFiles[compound], path);
    m_Tyres[compound].Settle();
    // The wet tyre's wheels are kinds 4-7 (the wheel renderer draws wet treads for
    // them); the dry compounds' are 0-3. Kind mod 4 is the wheel's place.
    for (int i = 0; i < 4; ++i) m_Tyres[compound].wheelIndex[i] = compound == kWet ? 4 + i : i;
    sim_TyrePart& highGrip = m_Tyres[3 + compound];
    highGrip = m_Tyres[compound];
    highGrip.fyFriction = 7.0f;
    highGrip.ryFriction = 7.0f;
    highGrip.waterClearingRate = 1.0f;
  }

  sim_ReadSetupFile(m_PlayerAids, "player", "setups\\player.txt");
  sim_ReadSetupFile(m_ComputerAids, "AIdriver", "setups\\AIdriver.txt");

  // mend: the track parts were filled from the track list without a count check, so a
  // 33rd circuit wrote past the 32 parts. Circuits beyond 32 get no part (selecting one
  // changes nothing) and are reported.
  m_TrackCount = tracks->Count();
  if (m_TrackCount > kTrackParts) {
    std::printf("Setup : %d circuits listed; the set-up holds %d\n", m_TrackCount, kTrackParts);
    m_TrackCount = kTrackParts;
  }
  for (int t = 0; t < m_TrackCount; ++t) {
    m_TrackRecords[t] = tracks->At(t);
    std::snprintf(m_TrackZones[t], sizeof m_TrackZones[t], "%s_setup", m_TrackRecords[t]->name);
    if (Str_CompareNoCase(m_TrackRecords[t]->name, "test") == 0) m_TestTrack = t;
  }
  const int selected = race_SelectedTrack();
  if (selected >= 0 && selected < m_TrackCount) ReadTrackPart(selected);

  FillEntries();
  LoadCarShapes();
  MakePool();
}

void sim_Setup::MakePool() {
  m_pPool = new Pool;
  for (int j = 0; j < kPieces; ++j) m_pPool->pieces[j].SetObjectIndex(kFirstPieceId + j);
  for (int i = 0; i < m_EntryCount; ++i) {
    sim_SetupEntry& entry = m_Entries[i];
    vantrasv_CarDynamics& car = m_pPool->cars[i];
    entry.tracker = &m_pPool->trackers[i];
    entry.tracking = &m_pPool->records[i];
    car.SetTracker(entry.tracker);
    car.SetTracking(entry.tracking);
    entry.tracker->car = &car;
    entry.tracking->BindCar(&car);
    car.Make(entry, &m_pPool->pieces[kPiecesPerCar * i]);
  }
}

vantrasv_CarDynamics* sim_Setup::Car(int i) { return m_pPool != nullptr && i >= 0 && i < kCars ? &m_pPool->cars[i] : nullptr; }

race_LapTracker* sim_Setup::Tracker(int i) {
  return m_pPool != nullptr && i >= 0 && i < kCars ? &m_pPool->trackers[i] : nullptr;
}

ai_Tracking* sim_Setup::Tracking(int i) {
  return m_pPool != nullptr && i >= 0 && i < kCars ? &m_pPool->records[i] : nullptr;
}

sv_Piece* sim_Setup::Piece(int i) { return m_pPool != nullptr && i >= 0 && i < kPieces ? &m_pPool->pieces[i] : nullptr; }

void sim_Setup::ReadTrackPart(int index) {
  char path[160];
  std::snprintf(path, sizeof path, "setups\\dry_tracks\\%s.txt", m_TrackZones[index]);
  sim_ReadSetupFile(m_Tracks[index], m_TrackZones[index], path);
  m_Tracks[index].Settle();
  m_TrackRead[index] = true;
}

void sim_Setup::FillEntries() {
  info_TeamList* teams = info_TeamList::Get();
  const int selected = race_SelectedTrack();
  sim_TrackPart* current = &m_Tracks[selected >= 0 && selected < m_TrackCount ? selected : 0];

  // mend: every listed team filled two entries and two cars of the pool without a
  // check, so a twelfth team overran the 23 cars (and a seventeenth the 16 team parts).
  // Teams are taken while both their cars fit; the rest are reported and left out.
  const int teamLimit = kCars / 2 < kTeamParts ? kCars / 2 : kTeamParts;
  int count = teams->Count();
  if (count > teamLimit) {
    for (int t = teamLimit; t < count; ++t) {
      std::printf("Setup : team %s left out: the set-up holds %d teams\n", teams->At(t)->name, teamLimit);
    }
    count = teamLimit;
  }

  for (int t = 0; t < count; ++t) {
    info_Team* team = teams->At(t);
    std::snprintf(m_TeamZones[t], sizeof m_TeamZones[t], "%s_setup", team->name);
    char path[160];
    std::snprintf(path, sizeof path, "setups\\teams\\%s.txt", m_TeamZones[t]);
    sim_ReadSetupFile(m_Teams[t], m_TeamZones[t], path);
    m_Teams[t].Settle();

    for (int d = 0; d < 2; ++d) {
      const int index = 2 * t + d;
      sim_SetupEntry& entry = m_Entries[index];
      entry.shared = &m_Shared;
      entry.carShape = &m_CarShape;
      entry.trackInUse = current;
      entry.playerTrack = current;
      entry.ownCopy = *current;
      entry.ownTrack = &entry.ownCopy;
      entry.tyre = &HighGripTyre(kSoft);
      entry.team = &m_Teams[t];
      entry.aids = &m_ComputerAids;
      entry.pitPlan = entry.pitPlanWords;
      entry.options = m_Options;
      entry.carIndex = index;
      entry.driver = d == 0 ? team->driver1Record : team->driver2Record;
      entry.teamIndex = t;
      entry.teamRecord = team;
    }
  }
  m_EntryCount = 2 * count;
}

void sim_Setup::LoadCarShapes() {
  static constexpr const char* kSuffixes[4] = {"_body", "_ffin", "_bfin", "_nose"};
  for (int s = 0; s < 4; ++s) {
    char name[96];
    std::snprintf(name, sizeof name, "%s%s", kCarShapeModel, kSuffixes[s]);
    col_SolidShape* shape = col_SolidCache::Get()->Acquire(name);
    // mend: a missing shape file left its bounds as whatever the memory held, and every
    // car's body points with them. The shape's bounds fall back to the default shape's
    // box, and the file is reported.
    const col_SolidShape fallback;
    if (shape == nullptr) std::printf("Setup : car shape %s.sld not found\n", name);
    const col_SolidShape& used = shape != nullptr ? *shape : fallback;
    m_CarShape.minimum[s] = used.Minimum();
    m_CarShape.maximum[s] = used.Maximum();
    col_SolidCache::Get()->Release(shape);
  }
  m_CarShape.MakeBodyPoints(m_Shared.mountPoint[kWheelFL].z, m_Shared.mountPoint[kWheelRL].z);
}

int sim_Setup::FindEntry(const info_Driver* driver) const {
  if (driver == nullptr) return kNoEntry;
  for (int i = 0; i < m_EntryCount; ++i) {
    if (m_Entries[i].driver == driver) return i;
  }
  return kNoEntry;
}

sim_SetupEntry* sim_Setup::Entry(int i) {
  // mend: FindEntry's "none" (32) was used as an index, reading past the entries; an
  // index outside the used entries now gives no entry.
  if (i < 0 || i >= m_EntryCount) return nullptr;
  return &m_Entries[i];
}

sim_TrackPart* sim_Setup::TrackPartOf(const info_Track* track) {
  for (int t = 0; t < m_TrackCount; ++t) {
    if (m_TrackRecords[t] == track) return &m_Tracks[t];
  }
  return nullptr;
}

void sim_Setup::SelectTrack(const info_Track* track) {
  int index = -1;
  for (int t = 0; t < m_TrackCount; ++t) {
    if (m_TrackRecords[t] == track) index = t;
  }
  if (index < 0) return;
  // The set-up lives from session to session, so a circuit chosen after it was made has
  // its file read here, once; the garage's changes to it are kept from then on.
  if (!m_TrackRead[index]) ReadTrackPart(index);
  for (sim_SetupEntry& entry : m_Entries) {
    entry.trackInUse = &m_Tracks[index];
    entry.playerTrack = &m_Tracks[index];
    entry.ownCopy = m_Tracks[index];
    entry.ownTrack = &entry.ownCopy;
  }
}

void sim_Setup::SetAids(sim_AidsPart& aids, int level) {
  const bool helpsAllowed = level < 2 || level > 3;
  aids.helpABS = helpsAllowed && g_Options.aids[0] != 0 ? 1 : 0;            // byte 24
  aids.helpAntiWheelspin = helpsAllowed && g_Options.aids[2] != 0 ? 1 : 0;  // byte 32
  aids.helpAutomatic = g_Options.aids[5] != 0 ? 1 : 0;                      // byte 44
}
