// The description of a session: the track, the drivers in grid order with who controls
// each, the laps, the game type and the session kind. The game flow builds one for every
// session; the server sends it to every client as msg_GrandPrix, and each client
// rebuilds its own copy from the message.
//
// Session kinds: 1-4 free practice 1 to 4, 5 qualifying, 6 warm-up, 7 race, 8 test
// session, 9 time attack for one player, 10 time attack for two players (9 and 10 carry
// no driver list). Game types: 0 single race, 1 time attack, 2 test session, 3 race
// weekend, 5 quick race, 7 a single race started by the front end's demo path.
#pragma once

class info_Track;
class net_Message;
class net_MessageReader;
class race_DriverList;

class race_GrandPrix {
 public:
  enum Kind {
    kQualifying = 5,
    kWarmUp = 6,
    kRace = 7,
    kTestSession = 8,
    kTimeAttack = 9,
    kTimeAttackTwo = 10,
  };

  // A description built by the game flow; it takes ownership of the list.
  race_GrandPrix(info_Track* track, race_DriverList* drivers, int laps, int gameType, int kind);
  // A client's copy, rebuilt from the server's message (ReadMessage).
  explicit race_GrandPrix(net_MessageReader& reader);
  ~race_GrandPrix();
  race_GrandPrix(const race_GrandPrix&) = delete;
  race_GrandPrix& operator=(const race_GrandPrix&) = delete;

  // msg_GrandPrix after its type slot: the track's record name (a text), laps, players,
  // game type and kind, then the driver list unless the kind is 9 or 10. Reading looks
  // the track up by name without regard to case (null when unknown), builds the list
  // when the message has one (none for kinds 9 and 10) and marks the description as
  // not made locally; the start time and the spare words are left as they are.
  void ReadMessage(net_MessageReader& reader);
  // Writes the fields into the open record of message (after its type).
  void WriteMessage(net_Message& message) const;

  // True for the kinds that carry no driver list.
  static bool IsTimeAttack(int kind) { return kind == kTimeAttack || kind == kTimeAttackTwo; }

  int valid;             // 1
  int madeLocally;       // 1 when built by the game flow, 0 when read from a message
  info_Track* track;     // null when a received name is not a known track
  race_DriverList* drivers;  // owned; null for the time-attack kinds
  int kind;              // the session kind
  int gameType;          // the game the session belongs to
  int laps;              // race length in laps
  int players;           // local players: 1, or 2 in a two-player game
  float startTime;       // server clock at the green light: 0 for a race until the start, else 1.0
  int spareFlag;         // 1; not sent
  float spareTime;       // 180.0; not sent
};
