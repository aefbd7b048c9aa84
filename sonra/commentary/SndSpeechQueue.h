// The commentary's speech queue: the requests the event handlers make, kept in request
// order in 40 nodes, and the selection of the one to speak next by kind, priority (plus
// the subject car's bias), age, sequence and category.
#pragma once

#include <cstdint>

struct SndSpeechRequest;
// Called with the chosen request just before it is spoken; 0 throws it away.
using SndSpeechValidate = int (*)(const SndSpeechRequest* request);

struct SndSpeechRequest {
  std::int16_t kind;
  std::int16_t priority;    // lower is more urgent
  std::int32_t event;       // 0-225
  std::int32_t time;        // module clock (s)
  std::int16_t subject;     // 0-21, 22 no particular car, -1 none
  std::int16_t detail;
  std::uint32_t categories;
  std::int32_t a;           // sequence number (kinds 2, 3), age (6), delay (10), distance (9)
  std::int32_t b;           // reference distance (9)
  std::int32_t spare;       // the value a validation compares against
  SndSpeechValidate validate;
  std::int32_t group;       // the sequence (kinds 2, 3)
};

inline constexpr int kSndSpeechQueueNodes = 40;
inline constexpr int kSndSpeechQueueMinimum = 25;
inline constexpr int kSndNoSubjectCar = 22;

// -> 1 when made (nodes at least 25, at most 40).
int SndSpeechQueue_Create(int nodes);
// Copies the request to the end of the queue. -> 0 while the queue is off or full.
int SndSpeechQueue_Push(const SndSpeechRequest& request);
void SndSpeechQueue_SetEnabled(int on);
int SndSpeechQueue_Enabled();
void SndSpeechQueue_Clear();
void SndSpeechQueue_DropSequences();
// The next sequence group number (the first is 2).
int SndSpeechQueue_NewGroup();
void SndSpeechQueue_ResetGroups();
// -> the event of the chosen request, or -1. Sets speech variables 0-3 and the recent
// subject for a chosen one.
int SndSpeechQueue_Select();
int SndSpeechQueue_Count();
const SndSpeechRequest* SndSpeechQueue_At(int i);  // request order
int SndSpeechQueue_InSequence();

// The priority bias of each subject (0-22; 22 has bias 0) and the relevance mask.
void SndSpeechQueue_SetBias(int car, int bias);
int SndSpeechQueue_Bias(int car);

// A request with the handler defaults: the given kind, priority and event, time now,
// subject and detail as given, all categories.
SndSpeechRequest SndSpeech_Make(int kind, int priority, int event, int subject, int detail);

// What the selection reads and notes besides the queue: the category mask of the
// categories that may be spoken, the time of the last selection or phrase end, and the
// recent subject (the subject of the last selected request, for 6 seconds).
void SndSpeechQueue_SetCategories(std::uint32_t mask);
std::uint32_t SndSpeechQueue_Categories();
void SndSpeechQueue_SetLastSelection(int time);
int SndSpeechQueue_LastSelection();
// -> the recent subject car, or -1 when none was selected in the last 6 seconds.
int SndSpeechQueue_RecentSubject();
void SndSpeechQueue_SetRecent(int car, int time);

// host: the module's fresh state.
void SndSpeechQueue_ResetData();
