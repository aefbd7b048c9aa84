// Keyframe animation of models: animation sets shared by path, animations shared by
// key, and one animation state per model that plays one animation, may queue the next,
// and is evaluated into the node tree.
//
// A set "skins\<set>\animation" is two texts in that folder: "animation.def" (the word
// MODELDEFINITION, a name, then one model keyword per node up to END: their number is
// the node count of every animation of the set) and "animation.set" (pairs {animation
// name, rate} to the end of the file; the rate in frames per second is half the number).
// Each animation is the binary file "skins\<set>\<name>.bin": int32 frame count F, then
// F frames of node count records of 44 bytes {translation x, y, z; quaternion w, x, y,
// z; the delta to the next frame's quaternion (shortest arc), zero in the last frame}.
// Records follow the model's node list from the second node on (the first is the root
// the set gives the model).
//
// Time is the global animation clock in milliseconds, advanced by 16 a drawn frame. The
// frame of a state is (clock - start) x rate / 1000.
#pragma once

#include "platform/ee/eetypes.h"

class tok_Reader;
struct ModelInfo;
struct AnimSet;

struct Animation {
  static constexpr int kKeySize = 128;
  static constexpr int kRecordBytes = 44;

  s32 useCount;
  char key[kKeySize];  // "skins\<set>\<name>.ntsc"
  const float** frames;  // one pointer per frame into one block
  s32 frameCount;
  float rate;            // frames per second
  s32 nodeCount;         // records per frame
};

struct AnimSet {
  static constexpr int kNameSize = 32;
  static constexpr int kPathSize = 128;

  Animation** animations;  // slots may be null (missing or refused files)
  s32 kind;                // the kind of the model that first loaded it
  s32 nodeCount;
  char path[kPathSize];    // "skins\<set>\animation"
  char name[kNameSize];    // the definition's name
  s32 animationCount;
  s32 useCount;
  AnimSet* next;
  AnimSet* previous;
};

struct AnimState {
  AnimSet* set;
  s32 current;        // animation index, -1 none
  s32 start;          // clock ms
  s32 flags;          // bit 0 loop
  s32 frameCount;
  float rate;         // frames per millisecond
  s32 queued;         // -1 none
  s32 queuedFlags;
  s32 cachedAnimation;  // -1
  s32 cachedFrame;      // -1
  float* cache;         // 14 floats per node: base quaternion, its delta, base translation,
                        // translation delta
};

enum : s32 { kAnimLoop = 1 };

// The global animation clock.
int Anim_AdvanceClock();
int Anim_GetClock();
// Tests and tools set it directly.
void Anim_SetClock(int ms);
// Empties the set list (without freeing: the program's start).
void Anim_ResetPools();

// A new state playing nothing for the set "skins\<setName>\animation", loading the set
// when no model holds it; the model gets its root node "NULL". Null when the set's
// definition is missing or wrong.
AnimState* Anim_LoadSet(const char* setName, ModelInfo* info);
void Anim_FreeState(AnimState* state);
// Plays now (1) or queues after the current animation (0).
int Anim_Play(ModelInfo* info, int index, int flags);
// Plays now dropping the queue; 0 when index is already current, else 1; -1 stops.
int Anim_Switch(ModelInfo* info, int index, int flags);
// Moves to the queued animation when the current one has run out; 1 when nothing plays.
int Anim_Advance(ModelInfo* info);
// The current frame, moving on to the queued animation when the current one ends.
float Anim_GetFrame(AnimState* state);
// Evaluates the current animation at frame x into the nodes.
void Model_ApplyAnimation(ModelInfo* info, float x);

// Reads an "animation.def" text: 1 with the set's name and node count, or 0 when its
// first keyword is not MODELDEFINITION.
int Anim_ReadDefinition(tok_Reader* reader, AnimSet* set);
// One pair of an "animation.set" text.
struct AnimSetEntry {
  char name[32];
  float rate;  // as given: twice the frames per second
};
// Reads the pairs of an "animation.set" text to its end (counting them first, then
// rewinding and reading): a new array (delete[] it) and its count.
AnimSetEntry* Anim_ReadSetEntries(tok_Reader* reader, int* count);
// Reads a keyframe file's frames from its bytes for nodeCount nodes: a new animation
// (use count 0), or null when the frame count or size does not fit (message).
Animation* Anim_ReadKeyframes(const u8* data, int size, int nodeCount, const char* key);
void Anim_FreeAnimation(Animation* animation);
// The set list's head (tests).
AnimSet* Anim_FirstSet();
// host: forgets the clock and the set list of the previous machine.
void Anim_ForgetMachine();
