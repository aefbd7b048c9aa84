// A car's commentary trigger state: the times of what happened to it (retirement, going
// off the track, slowing, collisions, being followed) and the interest score the TV
// director chooses the car to show by. No speech is requested here: the score and the
// moments at which the car is offered to the director are what the game uses.
#pragma once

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
};
