// The loading screen: while the main thread loads from the disc, a thread of its own,
// woken at every vertical blank, presents a frame of its own making over the last
// picture: the word LOADING as a small pulsing bitmap and a progress strip whose length
// follows cd_BytesRead. The expected bytes of each named phase come from the loading
// table "resource\loading2.bin" (if it opens) or "resource\loading.bin":
//   u32 count, then count records of 32 bytes: the phase name, NUL-terminated and
//   NUL-padded to 28 bytes, and the s32 bytes the phase reads.
// The next RenderDevice_BeginFrame stops the loading screen and takes the display back.
#pragma once

#include <vector>

#include "core/system/sys_Thread.h"
#include "platform/ee/eetypes.h"

struct gfx_LoadingRecord {
  char name[28];
  s32 bytes;
};
static_assert(sizeof(gfx_LoadingRecord) == 32, "a table record is 32 bytes");

class gfx_LoadingScreen : public sys_Thread {
 public:
  static constexpr int kPriorityClass = 6;
  static constexpr int kRows = 9;
  static constexpr int kColumns = 55;
  static constexpr int kPoints = kRows * kColumns;

  // Builds the strip and text packets (on the main thread, before the thread starts).
  gfx_LoadingScreen();
  ~gfx_LoadingScreen() override;
  void Run() override;
  // stop = 1, SignalSema (wake), join.
  void Stop();

  // start = cd_BytesRead, end = start + expected, the strip's place and colour.
  void SetPhase(int x, int y, int w, int h, u32 colour, int expected);
  // length = int(scale x (min(now, end) - start)); rewrites the strip when it changed.
  void UpdateStrip();
  // Ends the phase: start = end = 0, the strip empty.
  void ClearPhase();

  // Tests: the strip's corners as drawn, the last drawn length and the phase bounds.
  int StripLength() const { return m_LastLength; }
  s32 StartBytes() const { return m_StartBytes; }
  s32 EndBytes() const { return m_EndBytes; }

 private:
  void BuildChain();
  // One frame: text rows of this field, strip, present, kick.
  void Frame();

  u8* m_pStripPacket = nullptr;
  u8* m_pStripRect = nullptr;   // the RGBAQ write of the strip's rectangle
  u8* m_pTextPacket = nullptr;
  u32* m_pFirstPoint = nullptr; // the first point's RGBAQ quadword
  s32 m_X = 0, m_Y = 0, m_W = 0, m_H = 0;
  s32 m_LastLength = -1;
  volatile s32 m_StartBytes = 0;
  volatile s32 m_EndBytes = 0;
  float m_Scale = 0.0f;
  volatile s32 m_Stop = 0;
  u64* m_pChain = nullptr;      // CALL strip, CALL text, END (console memory)
};

// Starts the loading screen (nothing when it runs): on the first call creates and
// starts the thread; then the double buffer is defined with clearing off, so the last
// picture stays under the loading frames; loading parity = (g_FrameCount ^ g_FieldFlag)
// & 1; running = 1.
void LoadingScreen_Start();
// Starts the loading screen and a phase: the first table record named name (case
// sensitive) gives the expected bytes; a name not in the table is appended with
// 15000000 bytes (in memory only).
void LoadingScreen_BeginPhase(int x, int y, int w, int h, u32 colour, const char* name);
// The phase's record takes the bytes read since its start; the strip empties.
void LoadingScreen_EndPhase();
// Reads the table once (the first file of the two that exists; none: unchanged).
void LoadingScreen_ReadTable();
// RenderDevice_BeginFrame's hand-back: ends an open phase, waits for vertical blanks
// until g_FieldFlag equals the loading parity, and marks the loading screen stopped.
void LoadingScreen_HandBack();
// Stops, joins and deletes the thread (render device shutdown).
void LoadingScreen_Shutdown();

int LoadingScreen_IsRunning();
int LoadingScreen_PhaseOpen();
s32 LoadingScreen_Parity();
gfx_LoadingScreen* LoadingScreen_Thread();
// The table as read and grown (tests).
const std::vector<gfx_LoadingRecord>& LoadingScreen_Table();
// host: forgets the previous machine's thread and table.
void LoadingScreen_ForgetMachine();
