// A car's commentary trigger state: the times of what happened to it (retirement, going
// off the track, slowing, collisions, being followed) and the interest score the TV
// director chooses the car to show by; and the speech the client itself asks of the
// sound module for the followed car (off-track moments, recoveries, collisions,
// retirements, overtakes, introductions, lap times), sent as the subject's race
// position, the car and the event, at most one request every 3 seconds and only in a
// race (session kind 0).
#pragma once

#include <initializer_list>

// What DetectEvents reads of a car and its neighbours at one moment.
struct snd_CommentaryView {
  float now = 0.0f;          // session clock (s)
  int sessionKind = 0;       // the race description's session kind
  int followed = 0;          // 1: the car the cameras follow
  int finishedOrOut = 0;     // 1: the car has finished or is out
  float speedSquared = 0.0f; // (units per second)^2
  int position = 0;          // race position, 0 = leader
  int wheelsOffA = 0;        // wheels on surface codes 17-24
  int wheelsOffB = 0;        // wheels on surface codes 25-32
  const void* behind = nullptr;  // the nearest car behind (the car itself when alone)
  float behindDistanceSquared = 0.0f;
  const void* ahead = nullptr;   // the nearest car ahead (the car itself when alone)
  float aheadDistanceSquared = 0.0f;
  int car = 0;               // the car's id (the speech's player)
};

class snd_Commentary {
 public:
  // Clears every field (weights 1).
  void Init();
  // Recomputes the interest. Returns 1 when the car has just gone off the track with all
  // four wheels (the caller offers it to the TV director).
  int DetectEvents(const snd_CommentaryView& view);
  // The car retires: the first time only, the retirement time is noted and the interest
  // recomputed; 1 when the car is to be offered to the director.
  int Start(const snd_CommentaryView& view);
  // The car collides (kind 0-2): at most once per 20 s; 1 when it is to be offered.
  int Update(const snd_CommentaryView& view, int kind);

  // Sends a request for one of the candidate events (picked by crt::rand) about the
  // view's car. -> 1 when sent; 0 outside a race or less than 3 s after the last one.
  static int Request(const snd_CommentaryView& view, std::initializer_list<int> events);
  int OnCollision(const snd_CommentaryView& view);
  int OnRetire(const snd_CommentaryView& view);
  // A lap of the car after its laps completed, against its best lap and the session's
  // fastest so far (ms, 0 = none).
  int OnLapTime(const snd_CommentaryView& view, int lapMs, int lapsCompleted, int bestMs, int fastestMs);
  // The debug names of the speech events ("off track"), or null.
  static const char* EventName(int event);
  // Where the requests' debug lines go ("Commentary : %s"); none by default.
  static void SetDebugSink(void (*sink)(const char* line));
  // The requests' shared times (the 3-s spacing and the 60-s low-score introductions).
  static void ResetShared();

  float interest = 0.0f;
  float factor1 = 1.0f, factor2 = 1.0f;
  float retirementTime = 0.0f;
  float offTrackTime = 0.0f;
  float slowTime = 0.0f;
  float lastFollowedTime = 0.0f;
  float collisionTime = 0.0f;
  float lastSpeechTime = 0.0f;
  float overtakeTime = 0.0f;
  float followedSince = 0.0f;
  int collisionKind = 0;
  int introduced = 0;
  const void* attacked = nullptr;
  // The car's fast word, one of the director's reasons for showing it; nothing sets it.
  int fast = 0;
  float lastWheelsSpeechTime = 0.0f;
  float lastOffTrackSpeechTime = 0.0f;
};
