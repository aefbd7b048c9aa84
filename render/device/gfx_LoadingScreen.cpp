/*
 * A thread draws the loading screen once per field while the frame cycle is idle. It shows a
 * progress strip whose length follows the CD bytes read against the bytes the same-named phase
 * read last time, and a bitmap word whose brightness pulses. The constructor builds a strip packet
 * and a text packet and a three-tag chain that calls both. Each Frame patches the rectangle and
 * points in place, then switches the display and kicks channel 1 itself under dmaSema. Phase byte
 * counts come from a table file and are written back when a phase ends. Start comes before phases,
 * and HandBack waits for the saved field parity.
 */
#include "render/device/gfx_LoadingScreen.h"

#include <cstring>

#include "core/files/cd_File.h"
#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/maths/math_Float.h"
#include "core/memory/mem_Heap.h"
#include "platform/ee/eekernel.h"
#include "platform/gslib/libgraph.h"
#include "platform/hwreg/HwRegisters.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/queue/gfx_Dma.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/queue/gfx_PacketBuilder.h"

namespace {

// The word LOADING with soft edges, 9 rows of 55 values 0-3.
const u8 kBitmap[gfx_LoadingScreen::kRows][gfx_LoadingScreen::kColumns] = {
    {3,3,0,0,0,0,0,0,2,3,3,3,3,3,2,0,0,1,2,3,3,3,2,1,0,0,3,3,3,3,3,3,2,0,0,3,3,0,0,3,3,0,0,0,3,3,0,0,2,3,3,3,3,3,2},
    {3,3,0,0,0,0,0,0,3,3,1,0,1,3,3,0,0,2,3,1,0,1,3,2,0,0,3,3,1,0,1,3,3,0,0,3,3,0,0,3,3,1,0,0,3,3,0,0,3,3,1,0,1,3,3},
    {3,3,0,0,0,0,0,0,3,3,0,0,0,3,3,0,0,3,3,0,0,0,3,3,0,0,3,3,0,0,0,3,3,0,0,3,3,0,0,3,3,2,1,0,3,3,0,0,3,3,0,0,0,0,0},
    {3,3,0,0,0,0,0,0,3,3,0,0,0,3,3,0,0,3,3,0,0,0,3,3,0,0,3,3,0,0,0,3,3,0,0,3,3,0,0,3,3,3,2,1,3,3,0,0,3,3,0,0,0,0,0},
    {3,3,0,0,0,0,0,0,3,3,0,0,0,3,3,0,0,3,3,3,3,3,3,3,0,0,3,3,0,0,0,3,3,0,0,3,3,0,0,3,3,2,3,2,3,3,0,0,3,3,0,0,3,3,3},
    {3,3,0,0,0,0,0,0,3,3,0,0,0,3,3,0,0,3,3,0,0,0,3,3,0,0,3,3,0,0,0,3,3,0,0,3,3,0,0,3,3,1,2,3,3,3,0,0,3,3,0,0,0,3,3},
    {3,3,0,0,0,0,0,0,3,3,0,0,0,3,3,0,0,3,3,0,0,0,3,3,0,0,3,3,0,0,0,3,3,0,0,3,3,0,0,3,3,0,1,2,3,3,0,0,3,3,0,0,0,3,3},
    {3,3,0,1,3,3,0,0,3,3,1,0,1,3,3,0,0,3,3,0,0,0,3,3,0,0,3,3,1,0,1,3,3,0,0,3,3,0,0,3,3,0,0,1,3,3,0,0,3,3,1,0,0,3,3},
    {3,3,3,3,3,3,0,0,2,3,3,3,3,3,2,0,0,3,3,0,0,0,3,3,0,0,3,3,3,3,3,3,2,0,0,3,3,0,0,3,3,0,0,0,3,3,0,0,2,3,3,3,3,3,3},
};

// The pulse factor is sin(frame / 10) x 20 + 21, which ranges 1 to 41 and repeats about every 63
// frames.
constexpr float kPulsePeriod = 10.0f;
constexpr float kPulseOffset = 21.0f;
constexpr float kPulseAmplitude = 20.0f;
constexpr int kTextLine = 208;
constexpr int kTextColumn = 229;
// This is the expected byte count for a phase name the table does not hold.
constexpr s32 kDefaultPhaseBytes = 15000000;
constexpr int kReservedRecords = 156;
// The files are tried in this order, and the first one that opens is read.
const char* const kTableFiles[] = {"resource\\loading2.bin", "resource\\loading.bin"};

gfx_LoadingScreen* s_pThread = nullptr;
volatile s32 s_Running = 0;
s32 s_PhaseOpen = 0;
// Holds the parity of frame count against field flag, taken in LoadingScreen_Start. Frame uses it
// to pick the buffer index, and HandBack waits for the field flag to equal it.
s32 s_Parity = 0;
std::vector<gfx_LoadingRecord>* s_pTable = nullptr;
s32 s_TableRead = 0;
int s_CurrentRecord = -1;

// The table is allocated on first use and never freed here.
std::vector<gfx_LoadingRecord>& Table() {
  if (!s_pTable) s_pTable = new std::vector<gfx_LoadingRecord>;
  return *s_pTable;
}

}  // namespace

gfx_LoadingScreen::gfx_LoadingScreen() : sys_Thread(kPriorityClass) {
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();

  // The strip: depth test ALWAYS, an untextured sprite without blending, one rectangle.
  builder->Begin(0, 0);
  builder->BeginTag();
  builder->BeginGsRegs(0);
  builder->SetZTest(1);
  builder->SetSpritePrim(0, 0);
  // The offset is taken before AddRect so that the rectangle can be patched later: its colour at
  // the start and its corner pair 16 bytes on.
  const int rectOffset = builder->GetSize();
  builder->AddRect(0, 0, 0, 0, 0);
  builder->EndPrim();
  builder->EndGsRegs();
  builder->EndTag();
  builder->End();
  m_pStripPacket = static_cast<u8*>(builder->Detach());
  m_pStripRect = m_pStripPacket + rectOffset;
  // AddRect(0, 0, 0, 0) placed the corners at the screen origin; the strip starts empty.
  PacketBuilder_WriteXyPair(m_pStripRect + 16, 0, 0, 0, 0, 0);

  // The text: 495 PATH2 points, row by row.
  builder->Begin(0, 0);
  builder->BeginTag();
  builder->AddFlush();
  builder->BeginDirect();
  builder->BeginPoints(kPoints);
  const int pointOffset = builder->GetSize();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) builder->AddPoint(kTextColumn + c, 2 * kTextLine + r, 0x80000000u);
  builder->EndPoints();
  builder->EndDirect();
  builder->EndTag();
  builder->End();
  m_pTextPacket = static_cast<u8*>(builder->Detach());
  // The points lie 8 words apart, and Frame indexes them from this pointer.
  m_pFirstPoint = reinterpret_cast<u32*>(m_pTextPacket + pointOffset);

  BuildChain();
}

gfx_LoadingScreen::~gfx_LoadingScreen() {
  Mem_Free(m_pChain);
  ::operator delete[](m_pStripPacket);
  ::operator delete[](m_pTextPacket);
}

void gfx_LoadingScreen::BuildChain() {
  // Allocates three 16-byte DMA tags (two CALLs and an END), aligned to 16 as channel 1 needs.
  m_pChain = static_cast<u64*>(Mem_AllocAligned(48, 16));
  m_pChain[0] = gfx::DmaTag(gfx::kDmaCall, 0, gfx::DmaAddress(m_pStripPacket));
  m_pChain[1] = 0;
  m_pChain[2] = gfx::DmaTag(gfx::kDmaCall, 0, gfx::DmaAddress(m_pTextPacket));
  m_pChain[3] = 0;
  m_pChain[4] = gfx::DmaTag(gfx::kDmaEnd, 0, 0);
  m_pChain[5] = 0;
}

void gfx_LoadingScreen::SetPhase(int x, int y, int w, int h, u32 colour, int expected) {
  // For example, expected 2,000,000 bytes and w 400 give a scale of 0.0002, so after 1,000,000
  // bytes the strip is 200 wide.
  m_StartBytes = cd_BytesRead;
  m_EndBytes = m_StartBytes + expected;
  // mend: an expected count of 0 (a phase that read nothing last time) divided by zero;
  // such a phase now shows a full strip at once.
  m_Scale = expected > 0 ? static_cast<float>(w) / static_cast<float>(expected) : 0.0f;
  if (expected <= 0) m_EndBytes = m_StartBytes;
  // Setting -1 forces UpdateStrip to write the rectangle on its first run.
  m_LastLength = -1;
  m_X = x;
  m_Y = y;
  m_W = w;
  m_H = h;
  PacketBuilder_WriteColour(m_pStripRect, colour, 0);
  if (expected <= 0) {
    m_LastLength = w;
    PacketBuilder_WriteXyPair(m_pStripRect + 16, x, y, x + w, y + h, 0);
    return;
  }
  UpdateStrip();
}

void gfx_LoadingScreen::UpdateStrip() {
  // Equal start and end mean no phase is open (ClearPhase sets both to 0) or the phase is already
  // drawn full.
  if (m_StartBytes == m_EndBytes) return;
  const s32 now = cd_BytesRead;
  // Reads past the expected end are clamped, so the strip never grows beyond w.
  const s32 read = (now < m_EndBytes ? now : m_EndBytes) - m_StartBytes;
  const int length = static_cast<int>(m_Scale * static_cast<float>(read));
  // An unchanged length leaves the packet as it is.
  if (length == m_LastLength) return;
  m_LastLength = length;
  PacketBuilder_WriteXyPair(m_pStripRect + 16, m_X, m_Y, m_X + length, m_Y + m_H, 0);
}

void gfx_LoadingScreen::ClearPhase() {
  m_StartBytes = 0;
  m_EndBytes = 0;
  PacketBuilder_WriteXyPair(m_pStripRect + 16, 0, 0, 0, 0, 0);
}

void gfx_LoadingScreen::Run() {
  // The thread wakes once per field through loadingWakeSema. Stop sets m_Stop and signals that
  // semaphore, so a sleeping thread can leave the loop.
  while (!m_Stop) {
    WaitSema(g_RenderDevice.loadingWakeSema);
    if (m_Stop) break;
    Frame();
  }
}

void gfx_LoadingScreen::Frame() {
  const int field = g_FieldFlag;
  // The buffer index is the field flag's parity relative to s_Parity.
  const int s = (field ^ s_Parity) & 1;
  const bool phaseOpen = m_StartBytes != m_EndBytes;
  if (phaseOpen) UpdateStrip();
  // With no phase open, k is 0 and every shown point gets colour 0.
  const int k = phaseOpen ? static_cast<int>(Double_Sin(static_cast<double>(g_FrameCount) / kPulsePeriod) *
                                                 kPulseAmplitude + kPulseOffset)
                          : 0;
  for (int r = 0; r < kRows; ++r) {
    // Only rows whose parity differs from the field flag get new colours; the others get all ones
    // in word 5.
    const bool shown = ((r ^ field) & 1) == 1;
    for (int c = 0; c < kColumns; ++c) {
      u32* point = m_pFirstPoint + (r * kColumns + c) * 8;
      if (shown) {
        // For example, with k = 41 and a bitmap value of 3, R, G and B are each 123.
        const u32 v = static_cast<u32>(k * kBitmap[r][c]);
        point[0] = point[1] = point[2] = v;
        point[5] = static_cast<u32>((2 * kTextLine + r + 3840) * 8);
      } else {
        point[5] = 0xffffffffu;
      }
    }
  }

  // dmaSema is the one the frame end holds for the same switch and kick, so the two never switch
  // the display or start channel 1 at the same time.
  WaitSema(g_RenderDevice.dmaSema);
  FlushCache(0);
  sceGsSyncPath(0, 0);
  // Buffer index 1 uses packet A's half offset, and index 0 uses packet B's.
  RenderDevice_SetHalfOffset(s == 1 ? 0 : 1);
  sceGsSyncPath(0, 0);
  RenderDevice_ApplyScreenPosition();
  RenderDevice_SendDrawPacket(s);
  sceGsSyncPath(0, 0);
  RenderDevice_PutDisplay(s);
  sceGsSyncPath(0, 0);
  Dma_StartChannel1(m_pChain);
  sceGsSyncPath(0, 0);
  // The pulse in the next Frame moves on because k reads g_FrameCount.
  g_FrameCount = g_FrameCount + 1;
  SignalSema(g_RenderDevice.dmaSema);
}

void gfx_LoadingScreen::Stop() {
  m_Stop = 1;
  SignalSema(g_RenderDevice.loadingWakeSema);
  Join();
}

void LoadingScreen_Start() {
  // The thread is made and started only once; later starts reuse it.
  if (s_Running) return;
  if (!s_pThread) {
    s_pThread = new gfx_LoadingScreen;
    s_pThread->Start();
  }
  FlushCache(0);
  sceGsSyncPath(0, 0);
  RenderDevice_DefineDoubleBuffer(0);
  // For example, g_FrameCount 5 with field flag 0 gives parity 1.
  s_Parity = static_cast<s32>((g_FrameCount ^ static_cast<u32>(g_FieldFlag)) & 1);
  FlushCache(0);
  sceGsSyncPath(0, 0);
  s_Running = 1;
}

void LoadingScreen_ReadTable() {
  s_TableRead = 1;
  std::vector<gfx_LoadingRecord>& table = Table();
  table.reserve(kReservedRecords);
  io_Stream* stream = nullptr;
  for (const char* name : kTableFiles) {
    stream = fs_FileSystem::Get().Open(name);
    if (stream) break;
  }
  if (!stream) return;
  s32 count = 0;
  // A file shorter than 4 bytes leaves count at 0, which gives an empty table.
  if (stream->Available() >= 4) stream->Read(&count, 4);
  // mend: the count was trusted, so a bad table could make the vector any size; records
  // past the end of the file were zero-filled anyway (and never match a name), so only
  // the records the file holds are kept.
  const int present = stream->Available() / static_cast<int>(sizeof(gfx_LoadingRecord));
  if (count < 0) count = 0;
  if (count > present) count = present;
  table.assign(static_cast<std::size_t>(count), gfx_LoadingRecord{});
  if (count > 0) stream->Read(table.data(), count * static_cast<int>(sizeof(gfx_LoadingRecord)));
  // mend: a name of 28 characters without its NUL made the name compare run on into the
  // byte count; every name is cut to 27 characters.
  for (gfx_LoadingRecord& record : table) record.name[sizeof record.name - 1] = '\0';
  delete stream;
}

void LoadingScreen_BeginPhase(int x, int y, int w, int h, u32 colour, const char* name) {
  LoadingScreen_Start();
  if (!s_TableRead) LoadingScreen_ReadTable();
  std::vector<gfx_LoadingRecord>& table = Table();
  int found = -1;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // A name of 28 characters or more never matches a record.
    if (table[i].name[0] != '\0' && std::strncmp(table[i].name, name, sizeof table[i].name) == 0 &&
        std::strlen(name) < sizeof table[i].name) {
      found = static_cast<int>(i);
      break;
    }
  }
  if (found < 0) {
    gfx_LoadingRecord record{};
    // The record is zero-initialised, so the name copied here always keeps its NUL.
    std::strncpy(record.name, name, sizeof record.name - 1);
    record.bytes = kDefaultPhaseBytes;
    table.push_back(record);
    found = static_cast<int>(table.size()) - 1;
  }
  s_CurrentRecord = found;
  // LoadingScreen_Start above has made the thread by now.
  s_pThread->SetPhase(x, y, w, h, colour, table[found].bytes);
  s_PhaseOpen = 1;
}

void LoadingScreen_EndPhase() {
  if (s_pThread) {
    if (s_CurrentRecord >= 0 && s_CurrentRecord < static_cast<int>(Table().size()))
      Table()[s_CurrentRecord].bytes = cd_BytesRead - s_pThread->StartBytes();
    s_pThread->ClearPhase();
  }
  s_PhaseOpen = 0;
}

void LoadingScreen_HandBack() {
  if (s_PhaseOpen) LoadingScreen_EndPhase();
  while (g_FieldFlag != s_Parity) WaitSema(g_RenderDevice.vsyncSema);
  s_Running = 0;
}

void LoadingScreen_Shutdown() {
  if (!s_pThread) return;
  // The thread is joined before it is deleted, so Run has returned.
  s_pThread->Stop();
  delete s_pThread;
  s_pThread = nullptr;
  s_Running = 0;
}

int LoadingScreen_IsRunning() { return s_Running; }
int LoadingScreen_PhaseOpen() { return s_PhaseOpen; }
s32 LoadingScreen_Parity() { return s_Parity; }
gfx_LoadingScreen* LoadingScreen_Thread() { return s_pThread; }
const std::vector<gfx_LoadingRecord>& LoadingScreen_Table() { return Table(); }

// Drops the pointers without deleting, because the previous machine's thread and table went with
// its memory.
void LoadingScreen_ForgetMachine() {
  s_pThread = nullptr;
  s_Running = 0;
  s_PhaseOpen = 0;
  s_Parity = 0;
  s_pTable = nullptr;
  s_TableRead = 0;
  s_CurrentRecord = -1;
}
