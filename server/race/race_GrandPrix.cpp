/*
 * Builds a session description either from the game flow's arguments or from a received message,
 * and writes it out in the same field order that ReadMessage reads. The description owns its
 * driver list: the destructor deletes it, and each ReadMessage replaces it.
 */
#include "server/race/race_GrandPrix.h"

#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/race/info_Track.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"

race_GrandPrix::race_GrandPrix(info_Track* onTrack, race_DriverList* list, int lapCount, int type, int sessionKind)
    : valid(1),
      madeLocally(1),
      track(onTrack),
      drivers(list),
      kind(sessionKind),
      gameType(type),
      laps(lapCount),
      players(1),
      startTime(sessionKind == kRace ? 0.0f : 1.0f),
      spareFlag(1),
      spareTime(180.0f) {}

race_GrandPrix::race_GrandPrix(net_MessageReader& reader)
    : valid(1),
      madeLocally(0),
      track(nullptr),
      drivers(nullptr),
      kind(0),
      gameType(0),
      laps(0),
      players(1),
      startTime(1.0f),
      spareFlag(1),
      spareTime(180.0f) {
  ReadMessage(reader);
}

race_GrandPrix::~race_GrandPrix() { delete drivers; }

void race_GrandPrix::ReadMessage(net_MessageReader& reader) {
  char trackName[48];
  reader.ReadString(trackName, sizeof trackName);
  track = info_TrackList::Get()->Find(trackName);
  laps = reader.ReadInt();
  players = reader.ReadInt();
  gameType = reader.ReadInt();
  kind = reader.ReadInt();
  madeLocally = 0;
  // The old list is deleted before the kind decides whether a new one is read, so the time-attack
  // kinds end with drivers null, never with a stale list.
  delete drivers;
  drivers = nullptr;
  if (!IsTimeAttack(kind)) {
    drivers = new race_DriverList;
    drivers->ReadMessage(reader);
  }
}

void race_GrandPrix::WriteMessage(net_Message& message) const {
  // A description without a known track sends an empty name (the client finds none).
  message.WriteString(track != nullptr ? track->name : "");
  message.WriteInt(laps);
  message.WriteInt(players);
  message.WriteInt(gameType);
  message.WriteInt(kind);
  // Time-attack kinds stop here, matching ReadMessage, which reads no list for them.
  if (IsTimeAttack(kind)) return;
  if (drivers != nullptr) {
    drivers->WriteMessage(message);
  } else {
    // A list the description lacks goes out empty, so the record stays whole.
    message.WriteInt(0);
    // The two zeros stand for current and the entry count, the same shape
    // race_DriverList::WriteMessage gives an empty list.
    message.WriteInt(0);
  }
}
