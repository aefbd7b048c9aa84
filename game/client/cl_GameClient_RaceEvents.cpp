// The game client's race-event messages of the classification: each entry as it comes
// (61) and the page that shows them (62).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "server/physics/sim_Setup.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/screens/hud_SessionMessages.h"
#include "hud/screens/scr_RaceClassification.h"
#include "server/net/net_MessageReader.h"
#include "server/race/info_Driver.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_Results.h"
#include "server/race/sv_RaceState.h"
#include "server/race/vantrasv_Server.h"
#include "soundclient/snd_Interface.h"

void cl_GameClient::OnClassification(net_MessageReader& reader) {
  std::uint8_t bytes[race_ResultEntry::kBytes];
  for (int w = 0; w < race_ResultEntry::kBytes; w += 4) {
    const std::uint32_t word = static_cast<std::uint32_t>(reader.ReadInt());
    for (int b = 0; b < 4; ++b) bytes[w + b] = static_cast<std::uint8_t>(word >> (8 * b));
  }
  auto* entry = new race_ResultEntry;
  entry->ReadMessage(bytes);
  if (m_pResults == nullptr) {
    delete entry;
    return;
  }
  m_pResults->AddEntry(entry);
}

void cl_GameClient::OnShowClassification(net_MessageReader&) {
  if (m_pClassification != nullptr) return;
  hud_DisplayMode::Get()->SetMode(0);
  // The page replaces the chequered-flag banner.
  delete m_pBanner;
  m_pBanner = nullptr;
  std::vector<scr_ClassificationRow> rows;
  if (m_pResults != nullptr) {
    // The entries come in classification order.
    for (const race_ResultEntry* entry : m_pResults->Entries()) {
      scr_ClassificationRow row{};
      const info_Driver* driver = nullptr;
      const race_DriverList* list = m_pRaceDescription != nullptr ? m_pRaceDescription->drivers : nullptr;
      for (int i = 0; list != nullptr && i < list->Count(); ++i) {
        if (list->At(i)->carId == entry->carId) driver = list->At(i)->driver;
      }
      // The client's copy of the list does not learn the cars' ids: the car's set-up
      // entry names its driver.
      const cl_Car* car = CarInSlot(entry->carId);
      if (driver == nullptr && car != nullptr && car->Entry() != nullptr) driver = car->Entry()->driver;
      if (car != nullptr) row.bestLap = car->Timing().bestLap;
      // A driver of the list with a controlling client is a human's.
      for (int i = 0; list != nullptr && driver != nullptr && i < list->Count(); ++i) {
        if (list->At(i)->driver == driver && list->At(i)->controller != -1) row.human = 1;
      }
      if (driver != nullptr) {
        std::snprintf(row.driver, sizeof row.driver, "%s", driver->initname);
        for (char* c = row.driver; *c != '\0'; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        std::snprintf(row.nation, sizeof row.nation, "%s", driver->nat_tla);
      } else {
        std::snprintf(row.driver, sizeof row.driver, "CAR %d", entry->carId);
      }
      row.state = entry->state;
      row.laps = entry->laps;
      row.raceTime = entry->time;
      row.rawTime = entry->elapsed;
      row.distance = entry->odometer;
      rows.push_back(row);
    }
  }
  const int laps = m_pRaceDescription != nullptr ? m_pRaceDescription->laps : 0;
  const int players = m_pRaceDescription != nullptr ? m_pRaceDescription->players : 1;
  const int drivers = m_pRaceDescription != nullptr && m_pRaceDescription->drivers != nullptr
                          ? m_pRaceDescription->drivers->Count()
                          : static_cast<int>(rows.size());
  // The server's classification turns final when it ends the session.
  const vantrasv_Server* server = vantrasv_Server::Get();
  const race_Results* results = server != nullptr ? server->RaceState().results : nullptr;
  m_pClassification = new scr_RaceClassification(
      laps, rows, [](void* client) { static_cast<cl_GameClient*>(client)->SendProgress(6); }, this, players, drivers,
      results != nullptr ? &results->final : nullptr);
  // The finishing order goes to sound (the commentary's results, the American quick
  // race's music ends) once the results hold an entry for every car.
  if (m_pResults != nullptr && static_cast<int>(m_pResults->Entries().size()) == m_CarCount) {
    snd_Results order;
    for (std::int32_t& car : order.order) car = -1;
    int place = 0;
    for (const race_ResultEntry* entry : m_pResults->Entries()) {
      if (place >= static_cast<int>(std::size(order.order))) break;
      const cl_Car* car = CarInSlot(entry->carId);
      order.order[place++] = car != nullptr && entry->state != race_ResultEntry::kNotClassified ? car->SoundId() : -1;
    }
    snd_Interface::Get()->ReportResults(order);
  }
}

bool cl_GameClient::DeleteClassificationScreen() {
  if (m_pClassification == nullptr) return false;
  delete m_pClassification;
  m_pClassification = nullptr;
  return true;
}
