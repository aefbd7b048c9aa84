/*
 * One slot shared by every caller holds the claim, the current token, a lock and two callbacks.
 * Claim and Force hand out a fresh token each time. Release with the current token unlocks the
 * slot and runs the pending callback once.
 */
#include "sonra/SndStreamClaim.h"

namespace {

struct Slot {
  int claimed = 0;
  int token = 1;
  int locked = 0;
  SndClaimCallback onLoss = nullptr;
  SndClaimCallback pending = nullptr;
};
Slot g;

int NextToken() {
  // Tokens skip 0; after a reset the first one handed out is 2.
  g.token = g.token + 1 == 0 ? 1 : g.token + 1;
  return g.token;
}

}  // namespace

int SndStreamClaim_Claim(SndClaimCallback onLoss) {
  if (g.claimed) return 0;
  g.onLoss = onLoss;
  g.claimed = 1;
  return NextToken();
}

bool SndStreamClaim_IsFree() { return !g.claimed; }

int SndStreamClaim_Force(SndClaimCallback onLoss) {
  if (g.locked) return 0;
  if (g.claimed && g.onLoss != nullptr) g.onLoss();
  g.claimed = 1;
  g.onLoss = onLoss;
  // A null loss callback locks the slot, so later Forces give 0 until Release.
  g.locked = onLoss == nullptr ? 1 : 0;
  return NextToken();
}

int SndStreamClaim_Release(int token) {
  if (token != g.token) return 0;
  g.locked = 0;
  const SndClaimCallback pending = g.pending;
  g.pending = nullptr;
  if (pending != nullptr) pending();
  return 1;
}

int SndStreamClaim_SetPending(SndClaimCallback callback) {
  if (!g.claimed) return 0;
  g.pending = callback;
  return 1;
}

void SndStreamClaim_ResetData() { g = Slot{}; }
