// The game client's overlays of server messages: the server message's band (58), the
// chequered-flag banner (60, put up by the race-event handler), which the
// classification page replaces (62), and the player's session-end strip (36, 38, 81).
#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "hud/screens/hud_SessionMessages.h"
#include "server/ai/ai_Tracking.h"
#include "server/net/net_MessageReader.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/vantrasv_Server.h"

namespace {

// What the session-end strip reads of the client, its car and the server.
class cl_SessionEndSource final : public hud_SessionEndSource {
 public:
  cl_SessionEndSource(cl_GameClient* client, cl_Car* car) : m_pClient(client), m_pCar(car) {}

  bool ClassificationShown() const override { return m_pClient->ClassificationScreen() != nullptr; }
  int OutOfSession() const override { return m_pCar->OutOfSession(); }
  void ClearOutOfSession() override { m_pCar->SetOutOfSession(0); }
  int SessionKind() const override {
    const race_GrandPrix* race = m_pClient->RaceDescription();
    return race != nullptr ? race->kind : 0;
  }
  int LocalPlayers() const override {
    const race_GrandPrix* race = m_pClient->RaceDescription();
    return race != nullptr ? race->players : 0;
  }
  // The driver record's failure kind on the server is why the session ended.
  int RetirementReason() const override {
    vantrasv_Server* server = g_GameApp != nullptr ? g_GameApp->Server() : nullptr;
    const vantrasv_CarDynamics* car = server != nullptr ? server->FindCar(m_pCar->Id()) : nullptr;
    const ai_Tracking* record = car != nullptr ? car->Tracking() : nullptr;
    return record != nullptr ? record->failureKind : 0;
  }
  // Bits 0-3: the four wheels on the car.
  int ConditionWord() const override { return m_pCar->AttachedMask(); }
  float Clock() const override {
    vantrasv_Server* server = g_GameApp != nullptr ? g_GameApp->Server() : nullptr;
    return server != nullptr ? server->Clock() : m_pClient->GetTime();
  }
  void MoveSessionOn(bool race) override {
    if (g_GameApp == nullptr) return;
    if (race) {
      g_GameApp->SetSessionEnd(1);
      if (g_GameApp->Server() != nullptr) g_GameApp->Server()->EndSession();
    } else {
      g_GameApp->CheckSessionEnd();
    }
  }

 private:
  cl_GameClient* m_pClient;
  cl_Car* m_pCar;
};

}  // namespace

void cl_GameClient::MakeSessionEndMessage(cl_Car* car) {
  delete m_pSessionEnd;
  m_pSessionEnd = nullptr;
  delete m_pSessionEndSource;
  m_pSessionEndSource = nullptr;
  if (car == nullptr) return;
  m_pSessionEndSource = new cl_SessionEndSource(this, car);
  m_pSessionEnd = new hud_SessionEndMessage(m_pSessionEndSource);
}

void cl_GameClient::OnSessionOver(net_MessageReader& reader) {
  cl_Car* car = CarInSlot(reader.ReadInt());
  if (car == nullptr || car->Controller() != 0) return;
  car->SetOutOfSession(1);
  MakeSessionEndMessage(car);
}

void cl_GameClient::OnServerMessage(net_MessageReader& reader) {
  // The record's fields from the reader's position to the record's end.
  const int from = reader.Position();
  const int to = reader.RecordEnd() >= from ? reader.RecordEnd() : from;
  hud_ServerMessageRecord record;
  record.Read(reader.Data() + from, to - from);
  reader.SkipRecord();
  delete m_pServerMessage;
  m_pServerMessage = new hud_ServerMessage(record);
}

void cl_GameClient::DeleteMessageOverlays() {
  MakeSessionEndMessage(nullptr);
  delete m_pBanner;
  m_pBanner = nullptr;
  delete m_pServerMessage;
  m_pServerMessage = nullptr;
}
