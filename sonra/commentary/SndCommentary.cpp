#include "sonra/commentary/SndCommentary.h"

#include "sonra/SndCdStream.h"
#include "sonra/SndStreamClaim.h"
#include "sonra/commentary/SndEventTable.h"
#include "platform/iop/iopkernel.h"

namespace {

struct State {
  int state = 0;
  int suspended = 0;
  int commentary = 0;
  int radio = 0;
  int queueOn = 1;
  int loaded = 0;
  int variables[8] = {};
  int speechToken = -1;
  SndEventTable* table = nullptr;
};
State g;

void LoseStream() {
  if (SndCdStream_IsBusy()) SndCdStream_Stop();
  g.speechToken = -1;
}

}  // namespace

void SndCommentary_Reset() {
  g.state = 0;
  g.suspended = 0;
  g.queueOn = 1;
}

void SndCommentary_ResetForRestart() { g.suspended = 0; }

void SndCommentary_SetState(int state) { g.state = state; }
int SndCommentary_State() { return g.state; }
void SndCommentary_Suspend() { g.suspended = 1; }
void SndCommentary_Resume(int) { g.suspended = 0; }
int SndCommentary_Suspended() { return g.suspended; }

void SndCommentary_Frame() {
  // The speech would claim the CD stream here when it has something to say; nothing is
  // said until the commentary's phrases exist.
}

void SndCommentary_SetCommentarySwitch(int on) { g.commentary = g.loaded && on ? 1 : 0; }
void SndCommentary_SetRadioSwitch(int on) { g.radio = g.loaded && on ? 1 : 0; }
int SndCommentary_CommentarySwitch() { return g.commentary; }
int SndCommentary_RadioSwitch() { return g.radio; }
void SndCommentary_SetQueueOn(int on) { g.queueOn = on; }

int SndCommentary_Init(int language) {
  g.table = SndCommentary_Load(language);
  g.loaded = g.table != nullptr ? 1 : 0;
  if (!g.loaded) {
    iop::printf("sonra: speech off (no commentary in language %d)\n", language);
    g.commentary = g.radio = 0;
  }
  return g.loaded;
}
int SndCommentary_Loaded() { return g.loaded; }

void SndCommentary_SetVariable(int index, int value) {
  if (index >= 0 && index < 8) g.variables[index] = value;
}
int SndCommentary_Variable(int index) { return index >= 0 && index < 8 ? g.variables[index] : 0; }
void SndCommentary_Request(int) {}

void SndCommentary_SetCdVolume(int left, int right) { SndCdStream_SetVolume(left, right); }

void SndCommentary_Event(int, int, int) {}
void SndCommentary_PushEvent9() {}

void SndSpeech_ClaimStream() {
  if (g.speechToken != -1) return;
  if (SndStreamClaim_IsFree()) {
    g.speechToken = SndStreamClaim_Claim(LoseStream);
  } else {
    SndStreamClaim_SetPending(SndSpeech_ClaimStream);
  }
}

bool SndSpeech_OwnsStream() { return g.speechToken != -1; }

void SndCommentary_ResetData() { g = State{}; }
