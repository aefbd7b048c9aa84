#include "soundclient/snd_Commentary.h"

#include <algorithm>

void snd_Commentary::Init() { *this = snd_Commentary{}; }

int snd_Commentary::DetectEvents(const snd_CommentaryView& v) {
  if (v.sessionKind != 0 && v.sessionKind != 7) return 0;
  const float now = v.now;
  if (v.followed) {
    if (followedSince == 0.0f) followedSince = now;
  } else {
    followedSince = 0.0f;
    lastSpeechTime = 0.0f;
    introduced = 0;
    attacked = nullptr;
  }
  if (v.finishedOrOut) {
    interest = -10.0f;
    return 0;
  }
  float score = std::max((6.0f - (now - retirementTime)) * 1.6666667f, 0.0f);
  bool fresh = retirementTime == 0.0f && followedSince != 0.0f && now - followedSince > 0.5f;
  if (v.speedSquared < 200.0f) {
    if (slowTime == 0.0f) slowTime = now;
    fresh = false;
  } else {
    slowTime = 0.0f;
  }
  score += 0.2f * std::max(slowTime + 10.0f - now, 0.0f);
  const float p = static_cast<float>(v.position);
  score += (24.0f - p) / 48.0f + std::max(6.0f - p, 0.0f) / 24.0f + std::max(3.0f - p, 0.0f) / 30.0f;
  score += std::min((now - lastFollowedTime) * 0.002f, 4.0f);

  int offer = 0;
  const int off = v.wheelsOffA + v.wheelsOffB;
  if (off == 2 || off == 3) {
    score += 0.5f;
  } else if (off <= 1) {
    if (offTrackTime != 0.0f && now - offTrackTime < 20.0f) offTrackTime = 0.0f;
  } else {
    if (offTrackTime != 0.0f) {
      score += std::min(std::max(offTrackTime + 15.0f - now, 0.0f), 10.0f);
    } else {
      offTrackTime = now;
      score += 10.0f;
      offer = 1;
    }
  }
  score += std::max(std::min(collisionTime + 12.0f - now, 10.0f) * 0.5f, 0.0f);
  if (fresh && v.followed && now - followedSince < 2.0f && !introduced) introduced = 1;

  float total = 0.0f;
  if (v.behind != nullptr) {
    if (v.behind == attacked && v.behindDistanceSquared > 36.0f && now - overtakeTime > 30.0f && fresh && v.followed) {
      attacked = nullptr;
      overtakeTime = now;
    }
    total += std::max((600.0f - v.behindDistanceSquared) / 600.0f, 0.0f);
  }
  if (v.ahead != nullptr) {
    total += 2.0f * std::max((600.0f - v.aheadDistanceSquared) / 600.0f, 0.0f);
    if (v.aheadDistanceSquared < 100.0f) {
      attacked = v.ahead;
      overtakeTime = 0.0f;
    }
  }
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
  DetectEvents(view);
  return 1;
}

int snd_Commentary::Update(const snd_CommentaryView& view, int kind) {
  if (collisionTime != 0.0f && view.now - collisionTime < 20.0f) return 0;
  collisionTime = view.now;
  DetectEvents(view);
  collisionKind = kind;
  return 1;
}
