// The sound command protocol: the one remote-call service through which the game (the
// sound client) drives the sound module on the I/O processor. Both programs build
// against this header and share nothing else; the game and the module share no memory.
//
// Transport: the remote-call function number is the command number, 0 to 99. A single
// command sends its payload as the call's data (one word, two words or a block); the
// batch calls (74 and 75) send records packed back to back, ended by the call's data
// length. Every call answers with the module's 4-byte status word, which reads 0.
// Words are 32-bit little-endian, halfwords 16-bit little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace snd {

// The service the module's remote-call server registers and the game binds.
inline constexpr std::uint32_t kServiceId = 0x54321;

// The module's receive buffer: every call's data must fit in it.
inline constexpr std::uint32_t kReceiveBufferSize = 16000;

// Function numbers.
inline constexpr int kCommandCount = 100;      // function numbers 0..99
inline constexpr int kFunctionFrameBatch = 74;  // run the records, then the frame update
inline constexpr int kFunctionBatch = 75;       // run the records only
inline constexpr int kFunctionStatusA = 98;     // answer the status word only
inline constexpr int kFunctionStatusB = 99;

// The largest batch the game builds, and its event queue.
inline constexpr std::uint32_t kMaxBatchBytes = 8192;
inline constexpr std::uint32_t kMaxQueueBytes = 4096;

// One record of a batch: the command number (never 74 or 75), the payload size in
// bytes (a multiple of 4), then the payload. The module moves from a record at word i
// to the one at word i + 2 + size / 4.
struct BatchRecordHeader {
  std::int32_t command;
  std::int32_t size;
};
static_assert(sizeof(BatchRecordHeader) == 8);

// The commands, by number. "Word" payloads are one 32-bit word, "two words" 8 bytes,
// records are the structures below.
enum Command : int {
  kNop0 = 0,
  kInit = 1,                  // word 0: starts the sound processor and the module's services
  kSetLanguage = 2,           // word: commentary language 0-6
  kResetSession = 3,          // word 0
  kRestartRace = 4,           // none
  kShutdown = 5,              // word 0
  kSetRegion = 6,             // word: 0 Europe, 1 America, 2 Japan
  kSetSettings = 7,           // snd_Settings
  kSetRaceSetup = 8,          // snd_RaceSetup
  kSetRadioEnabled = 9,       // word 0/1
  kSetCommentaryEnabled = 10, // word 0/1
  kSetMusicVolume = 11,       // word: percent
  kSetMasterVolume = 12,      // word: percent
  kSetEffectsVolume = 13,     // word: percent
  kSetTrackInfo = 14,         // snd_TrackInfo
  kSetCarInfo = 15,           // word car number, then snd_CarInfo
  kSetCarParam = 16,          // two words: car number, tyre value
  kSetTrack = 17,             // word: the track's sound id
  kSetRainLevel = 18,         // word: rain level
  kSetGameTime = 19,          // word: race time in whole seconds
  kSetSessionTimer = 20,      // word: session length in seconds
  kSetFadeLevel = 21,         // word: percent
  kSetEffectsScale = 22,      // word: percent
  kNop23 = 23,
  kEnterFrontEnd = 24,        // word 0
  kStartTimeAttack = 25,      // word: driver sound id
  kStartSingleRace = 26,
  kStartWeekendRace = 27,
  kStartPractice = 28,
  kStartChampionshipRace = 29,
  kStartQuickRace = 30,
  kStartSplitScreen = 31,     // two words: drivers of players 1 and 2
  kStartFreeDrive = 32,
  kSetReplayActive = 33,      // word 0/1
  kHoldSpeechOnResume = 34,   // none
  kSetPresentationView = 35,  // word 0/1
  kSetTimingScreenActive = 36,// word 0/1
  kSetGarageActive = 37,      // word 0/1
  kStartMusic = 38,           // two words: on, track
  kSetMusicOn = 39,           // word 0/1
  kSelectMusicTrack = 40,     // word: track
  kStartQualifying = 41,
  kStartDemoRace = 42,
  kStartCarSounds = 43,       // none
  kStopCarSounds = 44,        // none
  kStopRaceSound = 45,        // word 0
  kReportStartLights = 46,    // word
  kSignalIntro47 = 47,        // none
  kNop48 = 48,
  kSignalIntro49 = 49,        // none
  kSignalIntroStart = 50,     // none
  kSignalGridStart = 51,      // none
  kEndPresentation = 52,      // word 0
  kStartRace = 53,            // word: race time in seconds
  kReportResults = 54,        // snd_Results
  kShowClassification = 55,   // none
  kNop56 = 56,
  kNop57 = 57,
  kPlayCheer = 58,            // none
  kReportPlayerFinished = 59, // word: car number
  kClaimCar = 60,             // word: car number
  kReleaseCar = 61,           // word: car number
  kSetListener = 62,          // snd_Listener
  kSetCarState = 63,          // snd_CarState
  kFrameUpdate = 64,          // never a record: run by function 74
  kNop65 = 65,
  kPlayFrontEnd = 66,         // word: front-end effect 0-17
  kPlayFrontEndLoop = 67,     // word: front-end effect
  kStopFrontEnd = 68,         // word (not read)
  kPushCarEvent = 69,         // word: car | kind | parameter
  kNop70 = 70,
  kReportFlag = 71,           // word: flag state
  kPause = 72,                // word 0
  kResume = 73,               // word: resume flag
  kReportGridPosition = 76,   // two words: car, grid position
  kReportPosition = 77,       // two words: car, race position
  kReportCarContact = 78,     // snd_ContactReport
  kReportCarStatus = 79,      // two words: car, status
  kReportCarDamage = 80,      // two words: car, part
  kReportRetired = 81,        // two words: car, 0
  kSetSoundZone = 82,         // two words: car, zone
  kReportRulesEvent = 83,     // snd_RulesEvent
  kReportLapTime = 84,        // snd_LapReport
  kReportPitLaneEnter = 85,   // two words: car, 0
  kReportPitBoxArrive = 86,   // word: car
  kReportPitLaneExit = 87,    // word: car
  kReportPitStopStart = 88,   // word: car
  kReportPitStopTime = 89,    // two words: car, seconds
  kReportHudEvent = 90,       // two words
  kSetZoneOverride = 91,      // word 0/1
  kSetSpeechPlayer = 92,      // word: car
  kSetSpeechSubject = 93,     // word: car
  kRequestSpeech = 94,        // two words: speech event id, 0
  kStartTimer = 95,           // none
  kStopTimer = 96,            // none
  kClearModuleMemory = 97,    // snd_MemoryClear
};

// The packed event word of kPushCarEvent: car number in bits 0-7, parameter in bits
// 8-15, kind in bits 16-23.
inline constexpr std::int32_t kCarEventCarMask = 0xFF;
inline constexpr std::int32_t kCarEventParameterMask = 0xFF00;
inline constexpr std::int32_t kCarEventKindMask = 0xFF0000;
inline constexpr std::int32_t kCarWarningKind = 0x60000;
inline constexpr std::int32_t kCarWarningParameter = 0xA00;

// At most this many contact reports go with one flush.
inline constexpr int kMaxContactReportsPerFlush = 5;

// The number of cars the module keeps a race record for.
inline constexpr int kCarCount = 22;

}  // namespace snd

// ---- Payload records ---------------------------------------------------------------------

// Command 7: the player's sound options.
struct snd_Settings {
  std::int32_t speakerMode;      // 0 stereo, 1 swapped, 2 mono, 3 silence
  std::uint16_t masterLeft;      // 0-0x3FFF
  std::uint16_t masterRight;
  std::uint16_t effectsVolume;   // percent 0-100
  std::uint16_t effectsVolumeCopy;
  std::uint16_t musicLeft;       // 0-0x3FFF
  std::uint16_t musicRight;
  std::int32_t commentaryOn;     // speech events 0-193
  std::int32_t radioOn;          // speech events 194-225
  std::int32_t musicOn;
  std::int32_t musicTrack;       // the options' track choice plus 1 (America)
  std::int32_t unused[2];
};
static_assert(sizeof(snd_Settings) == 40);
static_assert(offsetof(snd_Settings, masterLeft) == 4 && offsetof(snd_Settings, effectsVolume) == 8 &&
              offsetof(snd_Settings, musicLeft) == 12 && offsetof(snd_Settings, commentaryOn) == 16 &&
              offsetof(snd_Settings, musicTrack) == 28);

// Command 8: words of the options record and the race.
struct snd_RaceSetup {
  std::int32_t warningsOn;   // options word 1
  std::int32_t option2;      // options word 2 (not read)
  std::int32_t pitMessagesOn;  // options word 3
  std::int32_t option4;
  std::int32_t option5;
  std::int32_t laps;         // race laps
  std::int32_t option0;
  std::int32_t unused;
};
static_assert(sizeof(snd_RaceSetup) == 32 && offsetof(snd_RaceSetup, laps) == 20);

// Command 14: the track, built by the game client when it loads one.
struct snd_TrackPoint {
  std::int32_t x, y, z, unused;
};
struct snd_TrackInfo {
  std::int32_t unused0;
  std::int32_t linePoint;        // a racing-line point index of the track
  std::int32_t linePointCount;   // points of the racing line
  std::int32_t unused12;
  std::int32_t standCount;       // stand segments found, 0-26
  std::int32_t unused20;
  snd_TrackPoint standFirst[26];
  snd_TrackPoint standSecond[26];
};
static_assert(sizeof(snd_TrackInfo) == 856 && offsetof(snd_TrackInfo, standCount) == 16 &&
              offsetof(snd_TrackInfo, standFirst) == 24 && offsetof(snd_TrackInfo, standSecond) == 440);

// Command 15's record, behind the car number: up to four set-up values.
struct snd_CarInfo {
  std::int32_t count;      // 0-4
  std::int32_t values[4];
};
static_assert(sizeof(snd_CarInfo) == 20);

// A 3-vector of whole numbers and a fourth word not set.
struct snd_Vector {
  std::int32_t x, y, z, w;
};
static_assert(sizeof(snd_Vector) == 16);

// Command 62: one player's view.
struct snd_Listener {
  snd_Vector velocity;     // 0 in the game's views
  snd_Vector position;     // whole numbers
  snd_Vector rotation[3];  // rows, elements x 4096
  std::int32_t player;     // 0 or 1
  std::int32_t viewWord;
  std::int32_t viewKind;   // 1 TV director, 2 attached to the followed car
  std::int32_t followedCar;
};
static_assert(sizeof(snd_Listener) == 96 && offsetof(snd_Listener, player) == 80 &&
              offsetof(snd_Listener, followedCar) == 92);

// The listener record of a view with its eye at eye[0..2] and its orientation the unit
// quaternion (w, x, y, z): velocity 0; the eye truncated toward zero; row r of the
// rotation the quaternion stands for, each element x 4096 truncated; then the player,
// view word, kind and followed car's sound id. Every camera that tells the sound module
// where it listens builds its record here.
inline snd_Listener snd_MakeListener(const float* eye, float w, float x, float y, float z, std::int32_t player,
                                     std::int32_t viewWord, std::int32_t viewKind, std::int32_t followedCar) {
  snd_Listener out{};
  out.position.x = static_cast<std::int32_t>(eye[0]);
  out.position.y = static_cast<std::int32_t>(eye[1]);
  out.position.z = static_cast<std::int32_t>(eye[2]);
  const float r[3][3] = {{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y)},
                         {2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x)},
                         {2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y)}};
  for (int i = 0; i < 3; ++i) {
    out.rotation[i].x = static_cast<std::int32_t>(r[i][0] * 4096.0f);
    out.rotation[i].y = static_cast<std::int32_t>(r[i][1] * 4096.0f);
    out.rotation[i].z = static_cast<std::int32_t>(r[i][2] * 4096.0f);
  }
  out.player = player;
  out.viewWord = viewWord;
  out.viewKind = viewKind;
  out.followedCar = followedCar;
  return out;
}

// Command 63: one car's sound state for one frame.
struct snd_CarState {
  snd_Vector velocity;       // whole numbers
  snd_Vector position;       // translation of the world matrix, whole numbers
  snd_Vector orientation[3]; // rows 0-2 of the world matrix, elements x 4096
  std::uint16_t carNumber;
  std::int16_t gear;
  std::uint16_t engineRpm;   // 0 while the engine does not run
  std::uint16_t throttle;    // x 1024
  std::uint32_t eventFlags;  // cleared after each send
  std::int32_t lapDistance;  // racing-line points along the lap
  std::uint8_t surface[4];   // low byte of each wheel's surface code
  std::uint8_t wheelBits[4];
};
static_assert(sizeof(snd_CarState) == 104 && offsetof(snd_CarState, carNumber) == 80 &&
              offsetof(snd_CarState, throttle) == 86 && offsetof(snd_CarState, eventFlags) == 88 &&
              offsetof(snd_CarState, surface) == 96 && offsetof(snd_CarState, wheelBits) == 100);

// Event flags of snd_CarState.
inline constexpr std::uint32_t kSndCarThrottleFlag = 0x100;
inline constexpr std::uint32_t kSndCarMarkerFlag = 0x400;

// Command 54: car numbers in finishing order.
struct snd_Results {
  std::int32_t order[22];
};
static_assert(sizeof(snd_Results) == 88);

// Command 78: a car contact.
struct snd_ContactReport {
  std::int32_t car;
  std::int32_t kind;      // 3-5 for car events 5-7, 1-2 for 8-9, else 0
  std::int32_t partMask;  // 0x100, 0x200, 0x300, 0x400 or 0x900
  std::int32_t strength;
  std::int32_t other;     // kind 3: the other car; kinds 1, 2: a further event byte
  std::int32_t unused[3];
};
static_assert(sizeof(snd_ContactReport) == 32);

// Command 83: a race-rules event.
struct snd_RulesEvent {
  std::int32_t car;
  std::int32_t kind;  // 1-8
  std::int32_t parameter;
  std::int32_t unused;
};
static_assert(sizeof(snd_RulesEvent) == 16);

// Command 84: a lap.
struct snd_LapReport {
  std::int32_t car;
  std::int32_t lap;     // the lap message's counter minus 1
  std::int32_t timeMs;  // 0 when the lap has no time
  std::int32_t unused;
};
static_assert(sizeof(snd_LapReport) == 16);

// Command 97: an I/O-processor memory range to zero.
struct snd_MemoryClear {
  std::uint32_t address;
  std::uint32_t length;
};
static_assert(sizeof(snd_MemoryClear) == 8);
