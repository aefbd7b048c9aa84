// The race server: construction, console commands, the clients' messages, the small
// writers, the session start and the car queries.
#include "server/race/vantrasv_Server.h"
#include "core/console/con_Refusals.h"

#include <algorithm>
#include <cstdio>

#include "core/console/con_Console.h"
#include "core/console/con_Function.h"
#include "core/system/FatalErrorScreen.h"
#include "hud/garage/garage_SetupRecord.h"
#include "server/ai/ai_Tracking.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/physics/col_PairSet.h"
#include "server/physics/crv_CurveSet.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/sv_Piece.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/sv_GarageSetup.h"
#include "server/race/info_Track.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"
#include "server/race/race_Rules.h"
#include "server/race/sv_GhostLapStore.h"
#include "server/race/sv_QualScreens.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/trk_EventList.h"

namespace {

vantrasv_Server* s_pRaceServer = nullptr;
// Sessions started on this machine: each session's generator starts from the next seed.
std::uint32_t s_Sessions = 0;

// The longest walk a car query takes: once round the 23 cars of the pool and back.
constexpr int kQueryWalk = 2 * sim_Setup::kCars + 2;

}  // namespace

vantrasv_Server::vantrasv_Server(net_ServerTransport* transport, const char* address, const char* name,
                                 int maxPlayers, int flag)
    : net_Server(transport, address, name, maxPlayers, flag),
      m_pSimulator(new sv_Simulator(this)),
      m_pTrackState(new sv_TrackState),
      m_pRaceState(new sv_RaceState),
      m_pQualScreens(new sv_QualScreens(this)) {
  s_pRaceServer = this;
  SetHandler(msg_ObjectControl, static_cast<Handler>(&vantrasv_Server::OnObjectMessage));
  SetHandler(msg_ObjectCommand, static_cast<Handler>(&vantrasv_Server::OnCarCommand));
  SetHandler(19, static_cast<Handler>(&vantrasv_Server::OnEmpty));
  SetHandler(msg_RemoveCar, static_cast<Handler>(&vantrasv_Server::OnRemoveCar));
  SetHandler(msg_ClientState, static_cast<Handler>(&vantrasv_Server::OnClientState));
  SetHandler(23, static_cast<Handler>(&vantrasv_Server::OnEmpty));
  SetHandler(msg_NextCarInRace, static_cast<Handler>(&vantrasv_Server::OnNextCarInRace));
  SetHandler(msg_PreviousCarInRace, static_cast<Handler>(&vantrasv_Server::OnPreviousCarInRace));
  SetHandler(msg_NextCarOnRoad, static_cast<Handler>(&vantrasv_Server::OnNextCarOnRoad));
  SetHandler(msg_PreviousCarOnRoad, static_cast<Handler>(&vantrasv_Server::OnPreviousCarOnRoad));
  SetHandler(msg_WantCar, static_cast<Handler>(&vantrasv_Server::OnWantCar));
  SetHandler(msg_PitRequest, static_cast<Handler>(&vantrasv_Server::OnPitRequest));
  con_Console* console = con_Console::Get();
  console->Add(new con_MemberFunction<vantrasv_Server>("sv", "track", this, &vantrasv_Server::CmdTrack));
  console->Add(new con_MemberFunction<vantrasv_Server>("sv", "restart", this, &vantrasv_Server::CmdRestartCommand));
  console->Bind("r", "sv", "restart");
  m_pRules = new race_Rules;
  sim_Setup& setup = sim_Setup::Get();
  for (int i = 0; i < setup.EntryCount(); ++i) {
    if (vantrasv_CarDynamics* car = setup.Entry(i)->car) car->SetServer(this);
  }
}

vantrasv_Server::~vantrasv_Server() {
  // The set-up and its pool of cars outlive the server (the next session resets and
  // places them again), but no car or piece may stay in the broadphase: the application
  // empties its lists after the race without touching the endpoints, and an endpoint
  // left in them would then still count as linked. Each body takes its pairs along.
  if (sim_Setup::Exists()) {
    sim_Setup& setup = sim_Setup::Get();
    for (int i = 0; i < setup.EntryCount(); ++i) {
      vantrasv_CarDynamics* car = setup.Entry(i)->car;
      if (car == nullptr) continue;
      car->RemoveFromBroadphase();
      for (int p = 0; p < vantrasv_CarDynamics::kPieceCount; ++p) {
        if (sv_Piece* piece = car->PieceAt(p)) piece->RemoveFromBroadphase();
      }
      if (car->Server() == this) car->SetServer(nullptr);
    }
  }
  ReleaseWarmupInput();
  sv_ReplayRecorder::Free();
  sv_GhostLapStore::Free();
  ReleaseTrack();
  delete m_pRules;
  delete m_pSimulator;
  delete m_pTrackState;
  delete m_pRaceState;
  delete m_pQualScreens;
  col_PairSet::Clear();
  m_Events.Clear();
  // mend: the "sv" commands stayed registered with this server after it was gone, and
  // the next server's registration kept the first entry, so "sv track" of the next
  // session ran on a deleted server. They go with the server that registered them.
  con_Console::Get()->Remove("sv", "track");
  con_Console::Get()->Remove("sv", "restart");
  con_Console::Get()->Unbind("r");
  if (s_pRaceServer == this) s_pRaceServer = nullptr;
}

vantrasv_Server* vantrasv_Server::Get() { return s_pRaceServer; }

void vantrasv_Server::StartUp() {
  s_Sessions = 0;
  // mend: a machine that ended with its session still made left the pointer to that
  // server in place, and the next machine's first driver record read the dead server
  // through it (a crash when the memory there held something else).
  s_pRaceServer = nullptr;
}

crv_Curve* vantrasv_Server::RacingLine() const { return m_pTrackState->racingLine; }

int vantrasv_Server::GetClientState(int n) const {
  if (n < 0 || n >= sv_RaceState::kClientSlots) return 0;
  return m_pRaceState->clientStates[n];
}

// ---- Console ---------------------------------------------------------------------------

int vantrasv_Server::CmdTrack(int argc, char** argv) {
  // mend: the command read its first argument without looking at the count, so "sv
  // track" alone loaded from whatever followed the argument list. Without a name it now
  // says what it wants and loads nothing.
  if (argc < 2) {
    Con_Refuse("usage: sv track NAME (tracks\\<track>\\<track>)");
    return 0;
  }
  LoadTrack(argv[1]);
  return 0;
}

int vantrasv_Server::CmdRestartCommand(int argc, char** argv) {
  CmdRestart();
  return 0;
}

// ---- Writers ---------------------------------------------------------------------------

void vantrasv_Server::SendDisplayMode(int mode) {
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_HudMode);
    area->WriteInt(mode);
    area->End();
  }
}

void vantrasv_Server::SendObject(int client, int id, int kind, int word, const char* name) {
  net_Message* area = ClientArea(client);
  if (area == nullptr) return;
  area->Begin();
  area->WriteType(msg_AddObject);
  area->WriteInt(id);
  area->WriteInt(kind);
  area->WriteInt(word);
  area->WriteString(name);
  area->End();
}

void vantrasv_Server::SendAddCar(int client, int carId, int flags, int controller, int setupIndex, int sourceId) {
  net_Message* area = ClientArea(client);
  if (area == nullptr) return;
  area->Begin();
  area->WriteType(msg_AddCar);
  area->WriteInt(carId);
  area->WriteInt(flags);
  area->WriteInt(controller);
  area->WriteInt(setupIndex);
  area->WriteInt(sourceId);
  area->End();
}

void vantrasv_Server::SendToAll(int type) {
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(type);
    area->End();
  }
}

void vantrasv_Server::SendToAll(int type, int value) {
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(type);
    area->WriteInt(value);
    area->End();
  }
}

void vantrasv_Server::SendWarmupLapStart() { SendToAll(msg_Event63); }

void vantrasv_Server::SendSessionStateChange() { SendToAll(msg_Event30); }

void vantrasv_Server::RemoveCar(vantrasv_CarDynamics* car, int keepLists) {
  if (car == nullptr) return;
  const int id = car->ObjectIndex();
  m_pSimulator->RemoveCar(car);
  if (GetObject(id) == car) ClearObject(id);
  if (!keepLists) {
    auto& trackers = m_pRaceState->lapTrackers;
    trackers.erase(std::remove(trackers.begin(), trackers.end(), car->Tracker()), trackers.end());
    auto& controlled = ControlledCars();
    controlled.erase(std::remove(controlled.begin(), controlled.end(), id), controlled.end());
  }
  SendToAll(msg_CarRemoved, id);
}

// ---- The session -----------------------------------------------------------------------

void vantrasv_Server::StartSession(race_GrandPrix* description) {
  if (description == nullptr) return;
  sv_RaceState& state = *m_pRaceState;
  // The session's own generator starts afresh: the same sessions in the same order draw
  // the same numbers, whatever else the program drew.
  m_Random.Seed(kSessionSeed + s_Sessions++);

  state.grandPrix = description;
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_GrandPrix);
    description->WriteMessage(*area);
    area->End();
  }
  delete state.results;
  state.results = new race_Results(description);

  if (description->track == nullptr) {
    std::printf("vantrasv_Server::StartSession: the race description names no known track\n");
    return;
  }
  const info_Track* trackRecord = description->track;
  // mend: a track listed without its description script kept the keys' defaults, and
  // the session then stopped naming the default landscape stem ("Failed to load track:
  // model.sod"), a file no track has. It stops here naming the script that is missing.
  if (!trackRecord->described) FatalErrorScreen("Failed to load track: tracks\\%s.txt\n", trackRecord->name);
  LoadTrack(trackRecord->model);
  // mend: a track whose surface file was missing was loaded no further, quietly, and the
  // grid set-up then stopped the program on its first car's polygon ("Couldn't get
  // polygon for pos ..."), naming no file; a track without its curve file was raced with
  // no racing line, the cars standing on the grid until the time limit. A session needs
  // both: without either it stops here, before the grid, naming the file, as a missing
  // track description does.
  if (!m_TrackSurfaceLoaded) FatalErrorScreen("Failed to load track: %s.sod\n", trackRecord->model);
  const sv_TrackState& track = *m_pTrackState;
  if (track.curveSet == nullptr) FatalErrorScreen("Failed to load track: %s.crv\n", trackRecord->model);
  // mend: a racing line without the start-finish line of its event file ("lap sf": the
  // file missing, empty or without it) left the start-finish point at -1: no lap was
  // ever counted, so the race ran on with nobody finishing until the time limit. Every
  // session times laps from that line: without it the session stops here, naming the
  // file (or the curve file, for a track without a racing line).
  if (track.startFinishPoint < 0) {
    const trk_EventList* events = track.racingLineEvents;
    if (events == nullptr) FatalErrorScreen("Failed to load track: %s.crv has no racing line\n", trackRecord->model);
    if (!events->Found()) FatalErrorScreen("Failed to load track: %s\n", events->GetPath());
    FatalErrorScreen("Failed to load track: %s has no start-finish line (\"lap sf\")\n", events->GetPath());
  }
  sim_Setup::Get().SelectTrack(description->track);
  SetDifficulty();

  const int kind = description->kind;
  if (kind >= 1 && kind <= 6) m_pQualScreens->CreateScreen(state);
  if (race_GrandPrix::IsTimeAttack(kind) || description->drivers == nullptr) return;

  race_DriverList& list = *description->drivers;
  SetupGrid(&list);

  sim_Setup& setup = sim_Setup::Get();
  for (int i = 0; i < list.Count(); ++i) {
    const race_DriverEntry* entry = list.At(i);
    if (entry->carId < 0) continue;  // left off the grid by the set-up
    const int setupIndex = setup.FindEntry(entry->driver);
    const sim_SetupEntry* setupEntry = setup.Entry(setupIndex);
    if (setupEntry == nullptr || setupEntry->car == nullptr) continue;
    const race_LapTracker* tracker = setupEntry->tracker;
    // mend: outside the race the tracker's classification position went out as it
    // stands, 1-based and 22 for a car without one (every car, the trackers having just
    // been reset), where the client takes a 0-based race position and the sound module a
    // grid position of 0 to 21 (it refused 22 with a line per car). It goes out 0-based,
    // as the car's state carries it.
    const int position = kind == race_GrandPrix::kRace ? tracker->raceIndex : tracker->position - 1;
    for (int c = 0; c < MaxClients(); ++c) {
      net_Message* area = ClientArea(c);
      if (area == nullptr) continue;
      SendAddCar(c, entry->carId, entry->controller == c ? kAddCarControlled : 0, entry->controller, setupIndex, -1);
      area->Begin();
      area->WriteType(msg_GridPosition);
      area->WriteInt(entry->carId);
      area->WriteInt(position);
      area->End();
    }
  }

  // The controlled cars, by player order.
  std::vector<int>& controlled = ControlledCars();
  controlled.clear();
  for (int player = 0; player < description->players; ++player) {
    for (int i = 0; i < list.Count(); ++i) {
      const race_DriverEntry* entry = list.At(i);
      if (entry->controller >= 0 && entry->player == player && entry->carId >= 0) controlled.push_back(entry->carId);
    }
  }
}

// ---- Client messages -------------------------------------------------------------------

void vantrasv_Server::OnObjectMessage(net_MessageReader& reader) {
  net_Object* object = GetObject(reader.ReadInt());
  if (object == nullptr) {
    reader.SkipRecord();
    return;
  }
  object->TakeMessage(reader);
}

void vantrasv_Server::OnCarCommand(net_MessageReader& reader) {
  const int id = reader.ReadInt();
  vantrasv_CarDynamics* car = FindCar(id);
  if (car == nullptr) {
    reader.SkipRecord();
    return;
  }
  switch (reader.ReadInt()) {
    case 0:
      PitStopDoneById(id);
      break;
    case 1:
      // The client's pit crew has refitted the pieces of the mask. mend: the driver
      // record kept its damage level, so a car repaired in its box was still driven as
      // a damaged one (half speed, or pulled over); its damage now returns to 0 with the
      // pieces, as the computer's own repair in the box does.
      car->RemovePieces(reader.ReadInt());
      if (ai_Tracking* record = car->Tracking()) record->damage = 0;
      break;
    case 2:
      reader.ReadInt();
      reader.ReadInt();
      break;
    case 3: {
      const float fuel = reader.ReadFloat();
      car->SetFuel(fuel);
      if (car->Entry() != nullptr && car->Entry()->aids != nullptr) car->Entry()->aids->fuel = fuel;
      break;
    }
    case 4: {
      std::uint8_t bytes[garage_SetupRecord::kBytes];
      for (int w = 0; w < garage_SetupRecord::kBytes / 4; ++w) {
        const std::int32_t word = reader.ReadInt();
        for (int b = 0; b < 4; ++b) bytes[4 * w + b] = static_cast<std::uint8_t>(word >> (8 * b));
      }
      const garage_SetupRecord record = garage_SetupRecord::FromBytes(bytes);
      // mend: the record was written as it came, so a stop count above 4 overran the car's
      // pit plan; a record that fails the check is dropped.
      if (garage_CheckSetupRecord(record)) {
        garage_WriteCarSetup(sv_GarageCarSetup(car->Entry()), record);
      } else {
        std::printf("Set-up block for car %d refused\n", id);
      }
      break;
    }
    default:
      break;
  }
}

void vantrasv_Server::OnRemoveCar(net_MessageReader& reader) {
  const int id = reader.ReadInt();
  net_Object* object = GetObject(id);
  if (object == nullptr) {
    reader.SkipRecord();
    return;
  }
  // mend: the object was also destroyed here, but every car belongs to the set-up's pool,
  // which owns its memory: freeing it corrupted the heap and left the pool with a dead
  // car. The car now only leaves the simulation and its slot, as RemoveCar does.
  sv_Entity* entity = static_cast<sv_Entity*>(object);
  m_pSimulator->RemoveObject(entity);
  m_pSimulator->RemoveCar(FindCar(id));
  ClearObject(id);
  SendToAll(msg_CarRemoved, id);
}

void vantrasv_Server::OnClientState(net_MessageReader& reader) {
  const int index = reader.ReadInt();
  const int word = reader.ReadInt();
  // mend: the client index was used unchecked, so a record naming a slot outside the
  // table wrote past the race state's client states. Such a record is ignored.
  if (index < 0 || index >= sv_RaceState::kClientSlots) return;
  m_pRaceState->clientStates[index] = word & 0xFF;
}

void vantrasv_Server::OnPitRequest(net_MessageReader& reader) {
  vantrasv_CarDynamics* car = FindCar(reader.ReadInt());
  const int flag = reader.ReadInt();
  if (car == nullptr || car->Tracking() == nullptr) return;
  car->Tracking()->SetPitRequest(flag);
}

// ---- Car queries ---------------------------------------------------------------------

bool vantrasv_Server::Viewable(const vantrasv_CarDynamics* car, bool wanted) const {
  if (car == nullptr) return false;
  const sv_RaceState& state = *m_pRaceState;
  if (state.results != nullptr && car->Tracker() != nullptr) {
    const race_ResultEntry* entry = state.results->FindEntry(car->Tracker());
    if (entry != nullptr && (entry->state == 1 || entry->state == 2)) return false;
  }
  const int gameType = state.grandPrix != nullptr ? state.grandPrix->gameType : -1;
  const bool checkDriver = wanted ? (gameType == 0 || gameType == 7) : gameType == 0;
  if (checkDriver && car->Tracking() != nullptr && car->Tracking()->state != ai_Tracking::kRacing) return false;
  return true;
}

void vantrasv_Server::SendViewedCar(int client, int player, int carId) {
  net_Message* area = ClientArea(client);
  if (area == nullptr) return;
  area->Begin();
  area->WriteType(msg_ViewedCar);
  area->WriteInt(player);
  area->WriteInt(carId);
  area->End();
}

void vantrasv_Server::AnswerCarQuery(net_MessageReader& reader, int order) {
  const int client = reader.ReadInt();
  const int player = reader.ReadInt();
  const vantrasv_CarDynamics* viewed = FindCar(reader.ReadInt());
  if (viewed == nullptr || viewed->Tracker() == nullptr) return;
  race_LapTracker* const start = viewed->Tracker();
  race_LapTracker* t = start;
  // The walk is bounded: a list that does not come back to the viewed car (a ring
  // damaged by a car taken out) ends it without an answer.
  for (int steps = 0; steps < kQueryWalk; ++steps) {
    race_LapTracker* next = nullptr;
    switch (order) {
      case 0:
        next = t->aheadInRace;
        if (next == nullptr) {  // past the leader: on from the last car
          next = t;
          for (int k = 0; k < kQueryWalk && next->behindInRace != nullptr; ++k) next = next->behindInRace;
        }
        break;
      case 1:
        next = t->behindInRace;
        if (next == nullptr) {  // past the last car: on from the leader
          next = t;
          for (int k = 0; k < kQueryWalk && next->aheadInRace != nullptr; ++k) next = next->aheadInRace;
        }
        break;
      case 2:
        next = t->aheadOnRoad;
        break;
      default:
        next = t->behindOnRoad;
        break;
    }
    if (next == nullptr || next == start) return;
    if (Viewable(next->car, false)) {
      SendViewedCar(client, player, next->car->ObjectIndex());
      return;
    }
    t = next;
  }
}

void vantrasv_Server::OnNextCarInRace(net_MessageReader& reader) { AnswerCarQuery(reader, 0); }

void vantrasv_Server::OnPreviousCarInRace(net_MessageReader& reader) { AnswerCarQuery(reader, 1); }

void vantrasv_Server::OnNextCarOnRoad(net_MessageReader& reader) { AnswerCarQuery(reader, 2); }

void vantrasv_Server::OnPreviousCarOnRoad(net_MessageReader& reader) { AnswerCarQuery(reader, 3); }

void vantrasv_Server::OnWantCar(net_MessageReader& reader) {
  const int client = reader.ReadInt();
  const int player = reader.ReadInt();
  reader.ReadInt();  // the viewed car: not used
  const vantrasv_CarDynamics* wanted = FindCar(reader.ReadInt());
  if (Viewable(wanted, true)) SendViewedCar(client, player, wanted->ObjectIndex());
}

// ---- Finders ---------------------------------------------------------------------------

vantrasv_CarDynamics* vantrasv_Server::FindCar(int objectId) const {
  for (vantrasv_CarDynamics* car : m_pSimulator->Cars()) {
    if (car->ObjectIndex() == objectId) return car;
  }
  return nullptr;
}

vantrasv_CarDynamics* vantrasv_Server::GetControlledCar(int n) const {
  for (vantrasv_CarDynamics* car : m_pSimulator->Cars()) {
    if (car->Controller() >= 0 || car->PlayerIndex() >= 0) {
      if (n-- == 0) return car;
    }
  }
  return nullptr;
}
