// The sound interface: the game's one way to the sound module. Every sound command of
// the race and the front end goes through here, synchronously or queued into the
// frame's batch, and the hooks around movies and FLIC animations.
//
// The sound module on the I/O processor is not part of the program yet, so nothing is
// sent: each race command is kept, in the order it was given, as a record of its number
// and its values, which tests read back (Commands). The list holds the latest kMaxKept.
// The movie hooks do nothing, and the start-up's and the front end's calls (region,
// initialisation, commentary language, front-end effects, music and volumes) send
// nothing yet.
#pragma once

#include <cstdint>

class snd_Interface {
 public:
  // Command numbers of the sound protocol that the race uses.
  enum Command {
    kSetRainLevel = 18,
    kStopCarSounds = 44,
    kPlayFrontEndLoop = 67,
    kStopFrontEnd = 68,
    kPushCarWarning = 69,
    kReportFlag = 71,
    kSetFadeLevel = 21,
    kPlayFrontEnd = 66,
    kReportHudEvent = 90,
  };
  static constexpr int kMaxKept = 64;

  struct Record {
    int command;
    std::int32_t values[2];
  };

  // The interface, made on first use.
  static snd_Interface* Get();
  static void Destroy();
  // host: forgets the previous machine's interface (it lay in that machine's console
  // memory: dropped, not freed). On the render start-up list.
  static void ForgetMachine();

  // Called before a movie or FLIC animation starts and after it ends; empty.
  void BeginMovie() {}
  void EndMovie() {}

  // Command 44 in the frame's batch: every car sound stops.
  void StopCarSounds();
  // The front-end loop index plays (the session screen uses 5 while time is skipped).
  void PlayFrontEndLoop(int index);
  // Command 68 in the frame's batch: front-end sound index stops.
  void StopFrontEnd(int index);
  // Command 69: the car's warning sound.
  void PushCarWarning(int soundId);
  // Command 71: the race flag shown.
  void ReportFlag(int value);

  // Command 21 (event queue): the output level in percent of the master volume.
  void SetFadeLevel(int percent);
  // Command 66 (frame batch): front-end effect index (0 cursor move, 1 accepted).
  void PlayFrontEnd(int index);
  // Command 90 (event queue): two values of the HUD's gauges.
  void ReportHudEvent(int soundId, int value);
  // Sends the frame's batch without waiting; every modal loop calls it once a frame
  // (counted here).
  void SendAsync() { ++m_AsyncSends; }
  int AsyncSends() const { return m_AsyncSends; }
  int Count() const { return m_Count < kMaxKept ? m_Count : kMaxKept; }
  // Kept command i, oldest first.
  const Record& Commands(int i) const;
  int Total() const { return m_Count; }
  void ClearKept() { m_Count = 0; }
  // Command 18: the rain level, 0-5, that the rain sound follows (the last one given
  // is kept).
  void SetRainLevel(int level);
  int GetRainLevel() const { return m_RainLevel; }

  // The start-up: the region (0 Europe, 1 America, 2 Japan), then initialisation.
  void SetRegion(int region) {}
  void Init() {}
  // The commentary language 0-6; waits until it is loaded.
  void SetLanguage(int language) {}
  // The front end takes over after a session.
  void EnterFrontEnd() {}
  // A front-end effect at once: 0 cursor move, 1 accept, 2 back.
  void PlayFrontEndNow(int effect) {}
  // Music on (with a track) or off.
  void StartMusic(int on, int track) {}
  // Volumes in percent.
  void SetMasterVolume(int percent) {}
  void SetEffectsVolume(int percent) {}
  void SetMusicVolume(int percent) {}

 private:
  snd_Interface() = default;
  ~snd_Interface() = default;
  void Keep(int command, std::int32_t a, std::int32_t b);

  Record m_Kept[kMaxKept] = {};
  int m_Count = 0;  // commands given since the last ClearKept
  int m_RainLevel = 0;
  int m_AsyncSends = 0;
};
