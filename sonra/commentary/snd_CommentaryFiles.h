// The commentary's files, one set per language folder under "stream\comment\": the
// phrases' audio (comm.wad: raw 16-bit mono PCM at 48 kHz, each phrase on a 2048-byte
// boundary), the phrase index (comm.idx) and the event table (eventtab.bin), whose
// nodes form one tree of choices per speech event with phrases at the leaves. The
// module's loader and the disc's generator (tools/commentary) share these numbers.
// All values are little-endian.
#pragma once

#include <cstdint>

namespace snd {

inline constexpr int kSndLanguageCount = 7;
inline constexpr const char* kSndCommentaryRoot = "stream\\comment\\";
// Folder names by language number (0 English .. 6 Japanese).
inline constexpr const char* kSndCommentaryFolders[kSndLanguageCount] = {
    "English\\", "German\\", "French\\", "Italian\\", "Spanish\\", "Finnish\\", "Japanese\\"};

inline constexpr int kSndSpeechEventCount = 226;   // events 0-225
inline constexpr int kSndFirstRadioEvent = 194;    // 194-225 need the radio switch
inline constexpr int kSndSpeechVariableCount = 233;  // 7 variables, then the 226 last-played times

// comm.idx: a word N, then N entries {byte offset in comm.wad, size in bytes}.
inline constexpr int kSndIdxHeaderBytes = 4;
inline constexpr int kSndIdxEntryBytes = 8;
inline constexpr int kSndSectorBytes = 2048;
inline constexpr int kSndSpeechRate = 48000;

// eventtab.bin: a word that is not read, then nodes packed back to back to the end of
// the file. A node is 8 + 4n bytes: kind (bits 1-7) with the event-start mark in bit 0,
// the child count n, a 16-bit phrase index (phrase nodes) or variable index (choose
// nodes), a word (a link's target offset, or a phrase's two 16-bit parameters), then n
// child offsets (0 = none). Offsets count from the first byte of the file.
inline constexpr int kSndEventTabHeaderBytes = 4;
inline constexpr int kSndNodeHeaderBytes = 8;
inline constexpr std::uint8_t kSndNodeRootMark = 1;

enum SndNodeKind : std::uint8_t {
  kSndNodeLink = 2,
  kSndNodePhrase = 8,
  kSndNodeChoose = 12,
  kSndNodeRandom = 16,
  kSndNodeSequence = 20,
};

// The speech variables a choose node may name, and what they hold while an event is
// spoken: 0 the subject car (0-21, 22 naming no one), 1 and 2 the request's detail
// (0-21), 3 the subject's team (car / 2; 11 for subject 22), 4 the track's id.
enum SndSpeechVariable : int {
  kSndVarSubject = 0,
  kSndVarDetail = 1,
  kSndVarDetail2 = 2,
  kSndVarTeam = 3,
  kSndVarTrack = 4,
};
inline constexpr int kSndSubjectValues = 23;  // 0-22
inline constexpr int kSndDetailValues = 22;   // 0-21
inline constexpr int kSndTeamValues = 12;     // 0-11
inline constexpr int kSndTrackValues = 17;    // track ids 0-16

}  // namespace snd
