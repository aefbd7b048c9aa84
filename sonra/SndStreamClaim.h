// The exclusive claim slot of the CD stream: whoever holds the current token owns the
// stream; a forced claim takes it from the owner (its loss callback runs), a release
// hands it to the one pending claim. Tokens are never 0. Server thread only.
#pragma once

using SndClaimCallback = void (*)();

// -> a token, or 0 when the slot was ever claimed.
int SndStreamClaim_Claim(SndClaimCallback onLoss);
// True while the slot was never claimed.
bool SndStreamClaim_IsFree();
// -> 0 while locked; else the owner's loss callback runs, the new callback is stored (a
// null one locks the slot) and the next token is returned.
int SndStreamClaim_Force(SndClaimCallback onLoss);
// -> 1 when token is the current one: the slot unlocks and the pending claim runs once.
int SndStreamClaim_Release(int token);
// -> 1 when the slot is claimed: the callback becomes the pending claim.
int SndStreamClaim_SetPending(SndClaimCallback callback);

// host: the module's fresh state.
void SndStreamClaim_ResetData();
