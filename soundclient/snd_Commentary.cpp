/*
 * Scores how interesting a car is for the TV director and asks the sound module for commentary
 * about the followed car. DetectEvents reads one snd_CommentaryView per call, updates the car's
 * timers and returns 1 when the car should be offered to the director. Start (retirement) and
 * Update (collision) note the event time and then rerun it. Every spoken line goes through the
 * static Request. Request shares its 3-second spacing and the low-score introduction time across
 * all cars through file-level globals; ResetShared clears them.
 */
#include "soundclient/snd_Commentary.h"

#include <algorithm>
#include <cstdio>

#include "core/maths/crt_Random.h"
#include "soundclient/snd_Interface.h"

namespace {

float g_LastRequest = 0.0f;
float g_LastLowIntroduction = 0.0f;
void (*g_Sink)(const char*) = nullptr;

void Debug(const char* text) {
  if (g_Sink != nullptr) g_Sink(text);
}

// 1 with probability 1/d.
bool OneIn(int d) { return crt::rand() % d == 0; }

}  // namespace

const char* snd_Commentary::EventName(int event) {
  switch (event) {
    case 0: return "bad luck";
    case 1: return "take care";
    case 2: return "doing badly";
    case 3: return "doing well";
    case 5: case 100: case 101: case 103: return "off track";
    case 17: return "bad driving";
    case 27: return "standings";
    case 43: return "superb time";
    case 60: case 62: case 63: case 64: case 65: return "collision";
    case 97: case 98: return "retire mechanical";
    case 105: return "recovery";
    case 107: case 108: return "overtaking success";
    case 109: case 110: return "overtaking attempt";
    case 139: return "introduction";
    case 140: return "position gained";
    case 145: case 147: return "retire";
    default: return nullptr;
  }
}

void snd_Commentary::SetDebugSink(void (*sink)(const char* line)) { g_Sink = sink; }

void snd_Commentary::ResetShared() {
  g_LastRequest = 0.0f;
  g_LastLowIntroduction = 0.0f;
}

int snd_Commentary::Request(const snd_CommentaryView& v, std::initializer_list<int> events) {
  if (v.sessionKind != 0 || events.size() == 0) return 0;
  if (v.now > g_LastRequest && v.now - g_LastRequest < 3.0f) return 0;
  g_LastRequest = v.now;
  // crt::rand() modulo the count picks one candidate. For example, {107, 3, 140} picks 107 when
  // rand() % 3 is 0.
  const int event = events.begin()[crt::rand() % static_cast<int>(events.size())];
  snd_Interface* sound = snd_Interface::Get();
  sound->SetSpeechSubject(v.position);
  sound->SetSpeechPlayer(v.car);
  sound->RequestSpeech(event);
  char line[80];
  // Events without a name, such as 11, 82 or 84, are still sent and logged as "unknown (n)". The
  // 80-byte line truncates anything longer.
  const char* name = EventName(event);
  if (name != nullptr)
    std::snprintf(line, sizeof line, "Commentary : %s", name);
  else
    std::snprintf(line, sizeof line, "Commentary : %s unknown (%i)", "event", event);
  Debug(line);
  return 1;
}

int snd_Commentary::OnCollision(const snd_CommentaryView& v) {
  int sent = 0;
  // Roughly two times in three the line depends on the collision kind; otherwise event 11 is used.
  if (crt::rand() % 3 != 0) {
    if (collisionKind == 0) sent = Request(v, {65, 64});
    else if (collisionKind == 1) sent = Request(v, {62, 63});
    else sent = Request(v, {60});
  } else {
    sent = Request(v, {11});
  }
  if (sent) lastSpeechTime = v.now;
  return sent;
}

int snd_Commentary::OnRetire(const snd_CommentaryView& v) {
  const int sent = Request(v, {97, 98});
  if (sent) lastSpeechTime = v.now;
  return sent;
}

int snd_Commentary::OnLapTime(const snd_CommentaryView& v, int lapMs, int lapsCompleted, int bestMs, int fastestMs) {
  // Laps within the first three completed laps are ignored. Beating the session's fastest lap
  // takes priority over the car's own best. With bestMs 90000, a lap under 90900 gives 43 and a
  // lap over 94500 gives {82, 84}.
  if (lapsCompleted <= 3 || lapMs <= 0) return 0;
  if (fastestMs > 0 && lapMs < fastestMs) return Request(v, {43});
  if (bestMs <= 0) return 0;
  if (static_cast<double>(lapMs) < 1.01 * bestMs) return Request(v, {43});
  if (static_cast<double>(lapMs) > 1.05 * bestMs) return Request(v, {82, 84});
  return 0;
}

// Resets to the member initializers, so the two factors go back to 1.
void snd_Commentary::Init() { *this = snd_Commentary{}; }

int snd_Commentary::DetectEvents(const snd_CommentaryView& v) {
  // Session kind 7 also scores, but Request speaks only in kind 0.
  if (v.sessionKind != 0 && v.sessionKind != 7) return 0;
  const float now = v.now;
  if (v.followed) {
    if (followedSince == 0.0f) followedSince = now;
  } else {
    // Losing the camera clears everything that ties speech to one follow.
    followedSince = 0.0f;
    lastSpeechTime = 0.0f;
    introduced = 0;
    attacked = nullptr;
  }
  if (v.followed && lastSpeechTime == 0.0f) {
    if (retirementTime != 0.0f && now - retirementTime < 6.0f) OnRetire(v);
    if (collisionTime != 0.0f && now - collisionTime < 6.0f) OnCollision(v);
  }
  const float previousScore = interest;
  if (v.finishedOrOut) {
    interest = -10.0f;
    return 0;
  }
  // Retirement adds 10 at the moment it happens, falling to 0 after 6 s.
  float score = std::max((6.0f - (now - retirementTime)) * 1.6666667f, 0.0f);
  // fresh means not retired and followed for more than 0.5 s. Slowing down or being off the track
  // clears it, which blocks introductions and overtakes.
  bool fresh = retirementTime == 0.0f && followedSince != 0.0f && now - followedSince > 0.5f;
  if (v.speedSquared < 200.0f) {
    if (slowTime == 0.0f) slowTime = now;
    fresh = false;
  } else {
    slowTime = 0.0f;
  }
  // Slowing below a squared speed of 200 adds 2 at first, falling to 0 over 10 s.
  score += 0.2f * std::max(slowTime + 10.0f - now, 0.0f);
  const float p = static_cast<float>(v.position);
  // Position 0 adds 0.5 + 0.25 + 0.1 = 0.85, position 5 about 0.44, and position 23 only 1/48.
  score += (24.0f - p) / 48.0f + std::max(6.0f - p, 0.0f) / 24.0f + std::max(3.0f - p, 0.0f) / 30.0f;
  // Adds 0.002 per second since the car was last followed, capped at 4 after 2000 s.
  score += std::min((now - lastFollowedTime) * 0.002f, 4.0f);

  int offer = 0;
  const int off = v.wheelsOffA + v.wheelsOffB;
  // Two or three wheels on those surfaces counts as partly off, at most one as on the track, and
  // four or more as fully off.
  if (off == 2 || off == 3) {
    if (v.followed && now - lastWheelsSpeechTime > 30.0f && now - offTrackTime > 20.0f && Request(v, {1, 17}))
      lastWheelsSpeechTime = now;
    score += 0.5f;
  } else if (off <= 1) {
    // Coming back within 20 s of going fully off earns a recovery line.
    if (offTrackTime != 0.0f && now - offTrackTime < 20.0f) {
      if (v.followed && fresh) Request(v, {105});
      offTrackTime = 0.0f;
    }
  } else {
    if (offTrackTime != 0.0f) {
      // Five seconds after going off this adds 10, after 10 s it adds 5, and after 15 s nothing.
      score += std::min(std::max(offTrackTime + 15.0f - now, 0.0f), 10.0f);
    } else {
      offTrackTime = now;
      score += 10.0f;
      offer = 1;
    }
    if (fresh && v.followed && now - offTrackTime < 5.0f && now - lastOffTrackSpeechTime > 10.0f) {
      int sent = 0;
      if (OneIn(2))
        sent = v.wheelsOffB > 0 ? Request(v, {101}) : Request(v, {100});
      else
        sent = Request(v, {5, 103});
      if (OneIn(2)) sent |= Request(v, {11, 0});
      if (sent) lastOffTrackSpeechTime = now;
    }
    fresh = false;
  }
  // A collision adds 5 for the first 2 s, falling to 0 at 12 s.
  score += std::max(std::min(collisionTime + 12.0f - now, 10.0f) * 0.5f, 0.0f);
  if (fresh && v.followed && now - followedSince < 2.0f && !introduced) {
    introduced = 1;
    // A low previous score gets {15, 151}, at most once a minute across all cars. OneIn(3) only
    // draws when the first test fails.
    if (previousScore < 2.0f && now - g_LastLowIntroduction > 60.0f) {
      if (Request(v, {15, 151})) g_LastLowIntroduction = now;
    } else if ((previousScore < 3.0f && now - g_LastRequest > 5.0f) || OneIn(3)) {
      Request(v, {139});
    }
  }

  float total = 0.0f;
  if (v.behind != nullptr) {
    if (v.behind == attacked && v.behindDistanceSquared > 36.0f && now - overtakeTime > 30.0f && fresh && v.followed) {
      attacked = nullptr;
      if (Request(v, {107, 3, 140})) overtakeTime = now;
    }
    // A car right behind adds 1, and one right ahead adds 2. Both fall to 0 at a squared distance
    // of 600.
    total += std::max((600.0f - v.behindDistanceSquared) / 600.0f, 0.0f);
  }
  if (v.ahead != nullptr) {
    total += 2.0f * std::max((600.0f - v.aheadDistanceSquared) / 600.0f, 0.0f);
    if (v.aheadDistanceSquared < 100.0f) {
      attacked = v.ahead;
      overtakeTime = 0.0f;
    }
  }
  // The first 12 s of a follow add up to 12 on top of the weighted score.
  score = (score + total) * factor2 * factor1 + std::max(followedSince + 12.0f - now, 0.0f);
  if (v.followed) {
    lastFollowedTime = now;
    score += 1.0f;
  }
  interest = score;
  return offer;
}

int snd_Commentary::Start(const snd_CommentaryView& view) {
  if (retirementTime != 0.0f) return 0;
  retirementTime = view.now;
  // DetectEvents runs after the time is set so the interest includes the retirement's 10. Its own
  // offer is discarded.
  DetectEvents(view);
  OnRetire(view);
  return 1;
}

int snd_Commentary::Update(const snd_CommentaryView& view, int kind) {
  if (collisionTime != 0.0f && view.now - collisionTime < 20.0f) return 0;
  collisionTime = view.now;
  DetectEvents(view);
  collisionKind = kind;
  if (view.followed) OnCollision(view);
  return 1;
}
