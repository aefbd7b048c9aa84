/*
 * Loads animation sets from the skins folders and plays them on model states against one shared
 * clock. Loaded sets sit in a doubly linked list between two sentinels and are shared by use
 * count. Keyframe data is found by key across all sets, so it is read only once. Anim_LoadSet
 * finds or loads a set, gives the model a state with a per-node cache and puts a NULL node in
 * front of the model's nodes. Anim_Play, Anim_Switch and Anim_Advance choose the current and
 * queued animation, and Anim_GetFrame turns clock time into a frame. Model_ApplyAnimation then
 * blends the keyframes around that frame into each node's local matrix.
 */
#include "render/model/Animation.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/console/tok_Reader.h"
#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/maths/math_Float.h"
#include "core/text/str_String.h"
#include "render/model/Model.h"

namespace {

// A cache entry holds a rotation quaternion (w first), its per-frame change, a translation and the
// change to the next frame's translation. A file record holds 3 translation floats followed by two
// groups of 4 rotation floats.
constexpr int kCacheFloats = 14;
constexpr int kRecordFloats = 11;

const tok_Keyword kDefinitionKeywords[] = {{0, "UNKNOWN"}, {1, "MODELDEFINITION"}, {9999, nullptr}};
// Anim_ReadDefinition counts every keyword other than END as one node, UNKNOWN included.
const tok_Keyword kModelKeywords[] = {{0, "UNKNOWN"}, {1, "CHARACTER"}, {3, "ROOTNULL"}, {2, "NULL"},
                                      {4, "GENERIC"}, {5, "END"},       {9999, nullptr}};

// Wraps through unsigned arithmetic, and Elapsed measures against it in the same way.
s32 s_Clock = 0;
// The set list lies between two sentinels.
AnimSet s_Head{};
AnimSet s_Tail{};

void ResetList() {
  s_Head = AnimSet{};
  s_Tail = AnimSet{};
  s_Head.next = &s_Tail;
  s_Tail.previous = &s_Head;
}

// Runs ResetList at start-up, so the sentinels are linked before any set is added.
struct ListInit {
  ListInit() { ResetList(); }
} s_ListInit;

// The animation at index of the state's set, or null (no such index, or its file was
// missing or refused).
Animation* AnimationAt(const AnimState* st, int index) {
  if (!st || !st->set || index < 0 || index >= st->set->animationCount) return nullptr;
  return st->set->animations[index];
}

// mend: an index whose animation slot was empty (its file missing) was played through
// the null slot; such an index, or one past the set, now plays nothing (-1).
int Playable(const AnimState* st, int index) {
  // For example, index 5 in a set of 3 animations prints a message and gives -1, and so does an
  // index whose file was missing.
  if (index == -1 || AnimationAt(st, index)) return index;
  std::printf("Anim: animation %d of %s is not loaded\n", index, st && st->set ? st->set->path : "?");
  return -1;
}

// The stored rate is in frames per clock unit, so the frame is elapsed time times rate. A set-file
// rate of 30 is halved to 15 in LoadSet and becomes 0.015 here, so 60 frames last 4000 units. With
// no animation the count is 0 and the rate 1.
void StartCurrent(AnimState* st) {
  const Animation* a = AnimationAt(st, st->current);
  st->frameCount = a ? a->frameCount : 0;
  st->rate = a ? a->rate * 0.001f : 1.0f;
}

// Clock minus start, in wrapping 32-bit arithmetic.
float Elapsed(const AnimState* st) {
  // The difference is taken as unsigned and read back as signed, so a start just before the clock
  // wraps still gives a small positive time.
  return static_cast<float>(static_cast<s32>(static_cast<u32>(s_Clock) - static_cast<u32>(st->start)));
}

// The queued animation becomes current, its start a whole run of the current one later.
void MoveToQueued(AnimState* st) {
  // With 60 frames at 0.015 the run is 4000, so the queued animation starts 4000 after the old
  // start rather than at the present clock. Time already past the end carries into it. A rate that
  // is not positive gives a run of 0.
  const float run = st->rate > 0.0f ? static_cast<float>(st->frameCount) / st->rate : 0.0f;
  st->start = static_cast<s32>(static_cast<u32>(st->start) + static_cast<u32>(Float_ToInt(run)));
  st->current = st->queued;
  st->flags = st->queuedFlags;
  st->queued = -1;
  if (st->current == -1) {
    st->frameCount = 0;
    st->rate = 1.0f;
  } else {
    StartCurrent(st);
  }
}

// Keys are compared without case across every loaded set, so a file named by several sets is read
// once and its useCount counts those sets.
Animation* FindAnimation(const char* key) {
  for (AnimSet* s = s_Head.next; s && s != &s_Tail; s = s->next) {
    for (s32 i = 0; i < s->animationCount; ++i) {
      Animation* a = s->animations[i];
      if (a && Str_CompareNoCase(a->key, key) == 0) return a;
    }
  }
  return nullptr;
}

Animation* LoadAnimation(const char* setName, const char* name, int nodeCount, const char* key) {
  char path[256];
  const int length = std::snprintf(path, sizeof path, "%s%s\\%s.bin", "skins\\", setName, name);
  if (length < 0 || length >= static_cast<int>(sizeof path)) return nullptr;
  io_Stream* stream = fs_FileSystem::Get().Open(path);
  if (!stream) return nullptr;
  const int size = stream->Available();
  // At least one byte is allocated, so an empty file still reaches Anim_ReadKeyframes, which
  // refuses sizes under 4. The parsed animation holds its own copy, so the buffer is freed.
  u8* data = new u8[size > 0 ? size : 1];
  stream->Read(data, size);
  delete stream;
  Animation* a = Anim_ReadKeyframes(data, size, nodeCount, key);
  delete[] data;
  if (!a) std::printf("Anim: %s is refused\n", path);
  return a;
}

AnimSet* LoadSet(const char* setName, const char* setPath, int kind) {
  char path[256];
  std::snprintf(path, sizeof path, "skins/%s/animation.def", setName);
  // Backslashes in the set name are turned to slashes, so the definition path uses one separator
  // throughout.
  for (char* c = path; *c; ++c) {
    if (*c == '\\') *c = '/';
  }
  tok_Reader* definition = tok_Reader::Open(path);
  if (!definition) return nullptr;
  AnimSet* set = new AnimSet();
  const int ok = Anim_ReadDefinition(definition, set);
  tok_Reader::Close(definition);
  if (!ok) {
    delete set;
    return nullptr;
  }
  Str_Copy(set->path, setPath);
  set->kind = kind;
  std::snprintf(path, sizeof path, "skins\\%s\\animation.set", setName);
  tok_Reader* reader = tok_Reader::Open(path);
  int count = 0;
  AnimSetEntry* entries = reader ? Anim_ReadSetEntries(reader, &count) : nullptr;
  tok_Reader::Close(reader);
  set->animationCount = count;
  // The slots start null, so an entry skipped below leaves a slot that AnimationAt reports as not
  // loaded.
  set->animations = new Animation*[count > 0 ? count : 1]();
  for (int i = 0; i < count; ++i) {
    const AnimSetEntry& e = entries[i];
    char key[Animation::kKeySize];
    // The key names the animation across sets and is not the path that is loaded.
    const int length = std::snprintf(key, sizeof key, "skins\\%s\\%s.ntsc", setName, e.name);
    if (length < 0 || length >= static_cast<int>(sizeof key)) continue;
    // A rate that is not positive would stand the animation still and divide its run
    // by zero: such an entry is left out.
    if (!(e.rate > 0.0f)) {
      std::printf("Anim: %s has no positive rate\n", key);
      continue;
    }
    Animation* a = FindAnimation(key);
    if (!a) a = LoadAnimation(setName, e.name, set->nodeCount, key);
    if (!a) continue;
    ++a->useCount;
    // When the animation is shared, this overwrites the rate, so every set using it plays it at
    // the rate of the set loaded last.
    a->rate = e.rate * 0.5f;
    set->animations[i] = a;
  }
  delete[] entries;
  return set;
}

}  // namespace

// ---- Clock and pools ---------------------------------------------------------------------

int Anim_AdvanceClock() {
  // Adds 16 per call in unsigned arithmetic, so passing the largest s32 wraps rather than
  // overflowing.
  s_Clock = static_cast<s32>(static_cast<u32>(s_Clock) + 16u);
  return s_Clock;
}

int Anim_GetClock() { return s_Clock; }

void Anim_SetClock(int ms) { s_Clock = ms; }

void Anim_ResetPools() { ResetList(); }

// Null when only the sentinels are linked.
AnimSet* Anim_FirstSet() { return s_Head.next == &s_Tail ? nullptr : s_Head.next; }

void Anim_ForgetMachine() {
  s_Clock = 0;
  ResetList();
}

// ---- Files -----------------------------------------------------------------------------

int Anim_ReadDefinition(tok_Reader* reader, AnimSet* set) {
  // The first keyword must be MODELDEFINITION, or the definition is refused with 0. Nodes are
  // counted up to END or the end of input.
  if (tok_Reader::ReadKeyword(reader, kDefinitionKeywords) != 1) return 0;
  tok_Reader::ReadWord(reader, set->name, sizeof set->name);
  set->nodeCount = 0;
  for (;;) {
    const int keyword = tok_Reader::ReadKeyword(reader, kModelKeywords);
    if (keyword == 5 || keyword == tok_Reader::kEnd) break;
    ++set->nodeCount;
  }
  return 1;
}

// Two passes are made: names and rates are counted until an empty word, then the reader is rewound
// and read again into an array of that size. A rate that is missing stays 0, which LoadSet leaves
// out.
AnimSetEntry* Anim_ReadSetEntries(tok_Reader* reader, int* count) {
  AnimSetEntry e{};
  int n = 0;
  for (;;) {
    tok_Reader::ReadWord(reader, e.name, sizeof e.name);
    if (!e.name[0]) break;
    tok_Reader::ReadFloat(reader, &e.rate);
    ++n;
  }
  tok_Reader::Rewind(reader);
  AnimSetEntry* entries = new AnimSetEntry[n > 0 ? n : 1]();
  for (int i = 0; i < n; ++i) {
    tok_Reader::ReadWord(reader, entries[i].name, sizeof entries[i].name);
    entries[i].rate = 0.0f;
    tok_Reader::ReadFloat(reader, &entries[i].rate);
  }
  *count = n;
  return entries;
}

Animation* Anim_ReadKeyframes(const u8* data, int size, int nodeCount, const char* key) {
  s32 frames = 0;
  if (size < 4 || nodeCount < 1) return nullptr;
  std::memcpy(&frames, data, 4);
  // A frame count that is not positive, or frames that the file does not hold, refuse
  // the animation.
  const long long needed = 4 + static_cast<long long>(frames) * nodeCount * Animation::kRecordBytes;
  if (frames < 1 || needed > size) return nullptr;
  Animation* a = new Animation();
  Str_CopyN(a->key, key, Animation::kKeySize - 1);
  a->frameCount = frames;
  a->nodeCount = nodeCount;
  // All frames share one block, and frames[i] starts i × nodeCount × 11 floats into it.
  // Anim_FreeAnimation relies on frames[0] being the start of that block.
  const int floats = frames * nodeCount * kRecordFloats;
  float* block = new float[static_cast<std::size_t>(floats)];
  std::memcpy(block, data + 4, static_cast<std::size_t>(floats) * 4);
  a->frames = new const float*[static_cast<std::size_t>(frames)];
  for (s32 i = 0; i < frames; ++i) a->frames[i] = block + static_cast<std::size_t>(i) * nodeCount * kRecordFloats;
  return a;
}

void Anim_FreeAnimation(Animation* a) {
  if (!a) return;
  delete[] a->frames[0];
  delete[] a->frames;
  delete a;
}

// ---- States ----------------------------------------------------------------------------

AnimState* Anim_LoadSet(const char* setName, ModelInfo* info) {
  char path[AnimSet::kPathSize];
  // This path identifies a loaded set: a later load with the same set name shares the set and
  // raises its useCount.
  const int length = std::snprintf(path, sizeof path, "skins\\%s\\animation", setName);
  if (length < 0 || length >= static_cast<int>(sizeof path)) {
    std::printf("Anim_LoadSet: the set name %s is too long\n", setName);
    return nullptr;
  }
  AnimSet* set = nullptr;
  for (AnimSet* s = s_Head.next; s != &s_Tail; s = s->next) {
    if (Str_Compare(s->path, path) == 0) {
      set = s;
      break;
    }
  }
  if (set) {
    ++set->useCount;
  } else {
    set = LoadSet(setName, path, info->kind);
    if (!set) return nullptr;
    set->useCount = 1;
    // A new set goes in at the head, just after the front sentinel.
    set->next = s_Head.next;
    set->previous = &s_Head;
    s_Head.next->previous = set;
    s_Head.next = set;
  }
  AnimState* st = new AnimState();
  st->set = set;
  st->current = -1;
  st->queued = -1;
  st->cachedAnimation = -1;
  st->cachedFrame = -1;
  // Each node starts as an identity quaternion with zero translation, and at least one node is
  // allocated. Since cachedFrame is -1, the first apply fills the cache.
  st->cache = new float[static_cast<std::size_t>(set->nodeCount > 0 ? set->nodeCount : 1) * kCacheFloats]();
  for (s32 k = 0; k < set->nodeCount; ++k) st->cache[k * kCacheFloats] = 1.0f;  // identity quaternions

  // The NULL node goes in front of the model's node chain. Model_ApplyAnimation starts at
  // root->next, so this node gets no animation and animated nodes follow it in order.
  ModelNode* root = Model_NewNode();
  Str_Copy(root->name, "NULL");
  root->next = info->root;
  info->root = root;
  return st;
}

void Anim_FreeState(AnimState* st) {
  if (!st) return;
  AnimSet* set = st->set;
  // When the set's last state goes, each of its animations loses one use and is freed at zero, and
  // the set is unlinked and deleted.
  if (set && --set->useCount <= 0) {
    for (s32 i = 0; i < set->animationCount; ++i) {
      Animation* a = set->animations[i];
      if (a && --a->useCount <= 0) Anim_FreeAnimation(a);
    }
    delete[] set->animations;
    set->previous->next = set->next;
    set->next->previous = set->previous;
    delete set;
  }
  delete[] st->cache;
  delete st;
}

// The loop handles a queued animation whose start is already a whole run or more in the past. For
// example, with 60 frames at 0.015 and 5000 elapsed, the frame is 75. A looping animation gives 75
// % 60 = 15. Otherwise the queued one becomes current with 1000 elapsed, giving frame 15 in that
// animation.
float Anim_GetFrame(AnimState* st) {
  if (!st || st->current < 0) return 0.0f;
  for (;;) {
    const float frame = Elapsed(st) * st->rate;
    if (frame < static_cast<float>(st->frameCount)) return frame;
    if (st->flags & kAnimLoop) {
      const int whole = Float_ToInt(frame);
      return static_cast<float>(whole % st->frameCount) + (frame - static_cast<float>(whole));
    }
    MoveToQueued(st);
    if (st->current == -1) return 0.0f;
  }
}

int Anim_Play(ModelInfo* info, int index, int flags) {
  AnimState* st = info ? info->anim : nullptr;
  if (!st) return 0;
  index = Playable(st, index);
  if (st->current != -1) {
    // Settles the state first, so an animation that has already ended has made way for its queued
    // one before the new index is judged.
    Anim_GetFrame(st);
    if (st->current != -1) {
      if (index != st->queued) {
        if ((st->flags & kAnimLoop) && st->frameCount > 0) {
          // mend: a looping animation keeps the start of its first run, so the queued
          // one started a run after that, long past, and came in part-way or not at
          // all; the start is brought to the run in progress, which then ends and the
          // queued animation starts after it.
          const int runs = Float_ToInt(Elapsed(st) * st->rate) / st->frameCount;
          const int run = Float_ToInt(static_cast<float>(st->frameCount) / st->rate);
          st->start = static_cast<s32>(static_cast<u32>(st->start) + static_cast<u32>(runs) * static_cast<u32>(run));
        }
        st->queued = index;
        st->queuedFlags = flags;
        // With the loop bit cleared, Anim_GetFrame moves to the queued animation when this run
        // ends.
        st->flags &= ~kAnimLoop;  // runs out at the end of its current run
      }
      return 0;
    }
  }
  // Nothing plays: a new index starts at the present clock and gives 1, and -1 gives 1 without
  // starting anything.
  if (index == -1) return 1;
  st->start = s_Clock;
  st->flags = flags;
  st->current = index;
  StartCurrent(st);
  return 1;
}

// Changes at once and clears the queue. It gives 0 and does not restart when the index is already
// current.
int Anim_Switch(ModelInfo* info, int index, int flags) {
  AnimState* st = info ? info->anim : nullptr;
  if (!st) return 0;
  index = Playable(st, index);
  st->queued = -1;
  if (index == st->current) return 0;
  st->flags = flags;
  st->start = s_Clock;
  st->current = index;
  if (index != -1) StartCurrent(st);
  return 1;
}

int Anim_Advance(ModelInfo* info) {
  AnimState* st = info ? info->anim : nullptr;
  if (!st || st->current == -1) return 1;
  if (st->flags & kAnimLoop) return 0;
  // Gives 0 while a looping animation plays or the current one is still inside its run.
  if (Float_ToInt(Elapsed(st) * st->rate) < st->frameCount) return 0;
  MoveToQueued(st);
  if (st->current == -1) return 1;
  // After the move, gives 1 only when the new animation does not loop and is still inside its run.
  return !(st->flags & kAnimLoop) && Float_ToInt(Elapsed(st) * st->rate) < st->frameCount ? 1 : 0;
}

void Model_ApplyAnimation(ModelInfo* info, float x) {
  AnimState* st = info ? info->anim : nullptr;
  if (!st || !info->root) return;
  const Animation* a = AnimationAt(st, st->current);
  if (!a) return;
  // Clamped just below the count, so with 60 frames an x of 70 becomes 59.99, giving i = 59, and
  // next stays 59.
  const float last = static_cast<float>(a->frameCount) - 0.01f;
  if (x > last) x = last;
  // A frame before the first is taken as the first, so the index stays in the table.
  if (!(x >= 0.0f)) x = 0.0f;
  const int i = Float_ToInt(x);
  const float f = x - static_cast<float>(i);
  // Only the nodes that both the animation and the set have are posed.
  const int nodes = a->nodeCount < st->set->nodeCount ? a->nodeCount : st->set->nodeCount;
  // The cache is refilled only when the whole frame or the animation changes. Between refills only
  // the fraction f changes.
  if (i != st->cachedFrame || st->current != st->cachedAnimation) {
    const int next = i + 1 < a->frameCount ? i + 1 : i;
    for (int k = 0; k < nodes; ++k) {
      const float* r = a->frames[i] + k * kRecordFloats;
      const float* n = a->frames[next] + k * kRecordFloats;
      float* c = st->cache + k * kCacheFloats;
      for (int j = 0; j < 4; ++j) c[j] = r[3 + j];
      for (int j = 0; j < 4; ++j) c[4 + j] = r[7 + j];
      for (int j = 0; j < 3; ++j) c[8 + j] = r[j];
      for (int j = 0; j < 3; ++j) c[11 + j] = n[j] - r[j];
    }
    st->cachedFrame = i;
    st->cachedAnimation = st->current;
  }
  ModelNode* node = info->root->next;
  for (int k = 0; k < nodes && node; ++k, node = node->next) {
    const float* c = st->cache + k * kCacheFloats;
    float q[4];
    // For x = 12.25, f is 0.25. The rotation is frame 12's quaternion plus a quarter of its stored
    // change, then normalised.
    for (int j = 0; j < 4; ++j) q[j] = c[j] + c[4 + j] * f;
    const float inverse = 1.0f / std::sqrt(((q[0] * q[0] + q[1] * q[1]) + q[2] * q[2]) + q[3] * q[3]);
    for (float& v : q) v *= inverse;
    const float w = q[0], qx = q[1], qy = q[2], qz = q[3];
    Matrix34 t;
    // The rotation matrix of the unit quaternion, with w in q[0].
    t.r = Matrix33{{1.0f - 2.0f * (qy * qy + qz * qz), 2.0f * (qx * qy - w * qz), 2.0f * (qx * qz + w * qy),
                    2.0f * (qx * qy + w * qz), 1.0f - 2.0f * (qx * qx + qz * qz), 2.0f * (qy * qz - w * qx),
                    2.0f * (qx * qz - w * qy), 2.0f * (qy * qz + w * qx), 1.0f - 2.0f * (qx * qx + qy * qy)}};
    t.t = {c[8] + c[11] * f, c[9] + c[12] * f, c[10] + c[13] * f};
    Model_TransformToMatrix(node->local, t);
    // Replaces every other flag of the node with the recompute flag.
    node->flags = ModelNode::kFlagRecomputeWorld;
  }
}
