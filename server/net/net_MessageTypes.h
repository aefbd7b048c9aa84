// The message types of the race session, by number (the first byte of every record's
// type slot, 0 to 95).
//
// The two directions have separate handler tables, so a number can mean different
// things in each: 36 is msg_PitRequest from a client and msg_AddCar from the server.
// Numbers not listed are used in neither direction; their table entries hold the empty
// default handler. Each record's fields are listed beside its type: "id" is a server
// object index (the slot in the server's 512-entry object table), "client" a client
// slot index; texts are zero-terminated and padded to a 4-byte boundary.
#pragma once

enum net_MessageType {
  // Client to server.
  msg_Connect = 2,             // address (real; 0.0 from the loopback)
  msg_ClientAck = 3,           // client
  msg_Disconnect = 5,          // client
  msg_Say = 6,                 // client, text
  msg_ObjectControl = 15,      // id, the object's control payload
  msg_ObjectCommand = 16,      // id, sub-command, its arguments
  msg_NewCar = 20,             // client, set-up index
  msg_RemoveCar = 21,          // car id
  msg_ClientState = 22,        // client, state (first byte: 1 description received, 3 ready,
                               // 6 left the results screen)
  msg_NextCarInRace = 24,      // client, player, viewed car id
  msg_PreviousCarInRace = 25,  // client, player, viewed car id
  msg_NextCarOnRoad = 26,      // client, player, viewed car id
  msg_PreviousCarOnRoad = 27,  // client, player, viewed car id
  msg_WantCar = 28,            // client, player, viewed car id, wanted car id
  msg_PitRequest = 36,         // id, flag

  // Server to client.
  msg_ClientIndex = 8,          // client
  msg_Disconnected = 10,        // none
  msg_Text = 11,                // text
  msg_ObjectState = 12,         // id, the object's state
  msg_RaceFlag = 13,            // car id, kind, code, text, duration in ticks
  msg_ObjectState2 = 17,        // as msg_ObjectState
  msg_GrandPrix = 29,           // the race description
  msg_Event30 = 30,             // none
  msg_TrackLoaded = 32,         // track name
  msg_StartFinishPoint = 33,    // start/finish point index on the racing line
  msg_SessionTimeLimit = 34,    // session time limit in whole seconds
  msg_AddObject = 35,           // id, kind, -1, name
  msg_AddCar = 36,              // car id, flags, controlling client, set-up index, source car id
  msg_CarRemoved = 37,          // car id
  msg_Event38 = 38,             // value
  msg_ControlledCars = 39,      // count, that many car ids
  msg_SetUpPlayerViews = 40,    // none
  msg_StartTvDirector = 41,     // none
  msg_ViewedCar = 42,           // player, car id
  msg_CarValue = 43,            // car id, value (0 hide, 1 show)
  msg_StartLights = 44,         // start-light state (first byte)
  msg_RaceStarted = 45,         // none
  msg_LapInfo = 46,             // car id, lap start ms, last lap ms, laps, car ahead, car behind
  msg_GridPosition = 47,        // car id, position
  msg_Event48 = 48,             // value, car id
  msg_PitStopEnter = 49,        // car id, word
  msg_PitStopStage1 = 50,       // car id
  msg_PitStopStage2 = 51,       // car id
  msg_PitStopStage3 = 52,       // car id, duration in ms
  msg_PitStopLeave = 53,        // car id
  msg_ReplayRequested = 54,     // the receiving client's index, value
  msg_SessionScreenMode = 55,   // mode
  msg_ShowIntroduction = 56,    // none
  msg_ServerMessage = 58,       // the server-message overlay's fields
  msg_CarEvent59 = 59,          // car id
  msg_ChequeredFlag = 60,       // the winner's car id
  msg_Classification = 61,      // one classification entry
  msg_ShowClassification = 62,  // none
  msg_Event63 = 63,             // none
  msg_Event64 = 64,             // none
  msg_PitCamera = 65,           // car id
  msg_Event66 = 66,             // car id (rail camera target)
  msg_PitCameraEnd = 67,        // car id
  msg_PitCameraStage1 = 68,     // car id
  msg_PitCameraStage2 = 69,     // car id
  msg_PitCameraDone = 70,       // car id
  msg_PitCrewCar = 71,          // car id
  msg_SessionReset = 72,        // none
  msg_HudOn = 73,               // none
  msg_HudOff = 74,              // none
  msg_HudMode = 75,             // mode
  msg_WrongWay = 76,            // car id
  msg_PitRequestState = 77,     // car id, waiting flag, request time in ms
  msg_DirectorCamera = 78,      // none
  msg_LapTime = 79,             // car id, lap start in ms, laps
  msg_Event80 = 80,             // none
  msg_Event81 = 81,             // car id
  msg_SectorTime = 82,          // car id, sector index, sector time in ms, session best in ms
};

// Entries of each side's handler table: one per type number.
constexpr int kNetHandlerCount = 96;
