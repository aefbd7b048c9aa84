// The commentary's event table: a language's eventtab.bin image with the offsets of its
// 226 event roots, and the phrase table built from comm.idx and the start sector of
// comm.wad on the disc. Every offset, count and index of the two files is checked when
// they are loaded; the trees are walked by offset (never by pointers stored in the
// image), so an evaluation stays inside the image whatever the files hold.
#pragma once

#include <cstdint>

#include "sonra/SndCdStream.h"
#include "sonra/commentary/snd_CommentaryFiles.h"

struct SndPhrase {
  std::uint32_t sector;  // start sector on the disc
  std::uint32_t zero;
  std::uint32_t size;    // bytes; 0 = silence
};

struct SndEventTable {
  int language;
  const std::uint8_t* image;  // eventtab.bin, module memory
  int imageSize;
  std::int32_t roots[snd::kSndSpeechEventCount];  // offsets of the event roots in the image
  SndPhrase* phrases;                             // module memory
  int phraseCount;
  int rootCount;
};

// A phrase list as the CD stream plays it: up to 6 phrases, each with the two 16-bit
// parameters its node carries.
inline constexpr int kSndPhraseListSize = 6;
struct SndPhraseList {
  int count;
  SndPlayItem items[kSndPhraseListSize];
  SndPlayItem* pointers[kSndPhraseListSize];
  std::int32_t phrase[kSndPhraseListSize];      // phrase index of each item
  std::uint32_t parameters[kSndPhraseListSize];
  SndPlayList list;
};

// The deepest chain of nodes an evaluation follows (links, choices, sequences); a tree
// deeper than this (a link that leads back to itself) stops there.
inline constexpr int kSndTreeDepthLimit = 32;

// Checks an eventtab.bin image for a comm.idx of phraseCount phrases and records the
// event roots' offsets in roots (226 entries). -> the number of roots (226), or -1 with
// a line naming the fault: a node that runs past the end, a child or link offset that is
// not the start of a node, a phrase index not below phraseCount, a variable index not
// below 233, or a root count other than 226.
int SndEventTable_Check(const std::uint8_t* image, int size, int phraseCount, std::int32_t* roots);
// The phrase count of a comm.idx image, or -1 when the file is shorter than its count
// says or an offset is not on a sector boundary.
int SndPhraseIndex_Check(const std::uint8_t* idx, int size);
// Phrase i of a checked comm.idx whose comm.wad starts at sector wadSector.
SndPhrase SndPhraseIndex_Entry(const std::uint8_t* idx, int i, std::uint32_t wadSector);

// Loads a language's three files (0-6). -> the table, or null (with a line) when a file
// is missing or unreadable or fails its checks: the commentary is then off.
SndEventTable* SndCommentary_Load(int language);
void SndEventTable_Free(SndEventTable* table);
// The same from images in memory (the image is copied into module memory).
SndEventTable* SndEventTable_FromImages(int language, const std::uint8_t* eventtab, int eventtabSize,
                                        const std::uint8_t* idx, int idxSize, std::uint32_t wadSector);

// Appends the phrases of event's tree, chosen by the speech variables (233 words) and
// SndNoise, to list (at most 6; more are dropped). -> the number appended. An event
// outside 0-225 appends nothing.
int SndPhraseTree_Evaluate(const SndEventTable* table, int event, const std::int32_t* variables, SndPhraseList* list);
