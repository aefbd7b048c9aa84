// The graphics synthesiser (GS) of the host layer: a software model of the drawing
// chip, with no window, DMA or kernel inside. The GIF feeds it general-purpose
// register writes and image data; the display code reads the picture it shows.
//
// Modelled: the 4 MB local memory with the real page, block and column arrangement
// of every pixel storage mode; host-to-local and local-to-local transfers; points,
// lines, triangles, strips, fans and sprites with the top-left fill rule on 12.4
// fixed-point coordinates; Gouraud shading; perspective-correct STQ and linear UV
// texturing of every storage mode, with 16-entry and 256-entry CLUTs (both storage
// orders, all load controls), nearest, bilinear and mipmapped filtering with the
// level-of-detail formula, and all wrap modes; fog, the alpha, destination-alpha and
// depth tests, alpha blending, PABE, FBA, dithering, COLCLAMP, frame and depth masks;
// scissor, offset and scan masks; SIGNAL, FINISH and LABEL; the display merge of the
// two read circuits over the background colour.
//
// Left out: antialiasing (AA1 primitives are drawn as plain ones), local-to-host
// transfers (no data is returned), the automatic mipmap base addresses (TEX1.MTBA),
// the feedback write (EXTBUF/EXTWRITE are only stored) and drawing time: every
// primitive is drawn completely when its drawing kick arrives (a run of sprites over
// one rectangle may be drawn together at the next write that is not a vertex's, or
// when anything reads memory, which nothing here can tell apart).
//
// The drawing may run on worker threads (SetDrawingThreads), each drawing bands of
// rows of every primitive in order; whatever reads memory or the state through the
// calls below waits for them first, and the pictures are the same bits for every
// number of threads. The calls themselves are made from one thread at a time.
//
// Every step is integer or fixed-point arithmetic except the interpolation and
// division of S, T and Q, which use IEEE single precision in a fixed order (no fused
// operations), so the pictures are the same on every host and compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host::gs {

// Power-on state: every register zero, memory zeroed, no transfer, no events.
void Reset();

// A general-purpose register write (the A+D address 0x00..0x63) as PATH1, PATH2 or
// PATH3 deliver it after the GIF has converted PACKED data. XYZ2/XYZF2 add a vertex
// and draw when the primitive is complete; XYZ3/XYZF3 add it without drawing.
void WriteRegister(std::uint8_t addr, std::uint64_t data);

// 64 bits of image data of a host-to-local transfer (TRXDIR 0), lowest byte first.
// Data beyond the transfer's last pixel, or with no transfer open, is dropped.
void WriteHwreg(std::uint64_t data);
// `count` such words at `bytes` (8 bytes each, unaligned allowed): the same as as many
// WriteHwreg calls, the words of a transfer sent again compared in bulk.
void WriteHwregWords(const std::uint8_t* bytes, std::size_t count);

// PACKED data items of one GIF tag, taken as the GIF would send their register writes
// one by one (GsPacked.h): `count` quadwords at `items` (unaligned allowed), the first
// of them the item of descriptor index `reg` among the tag's `nreg` descriptors `regs`;
// `q` is the Q of the last ST, left as the items leave it. With drawing threads the
// items go whole to the thread that takes the writes. Without, or where a descriptor of
// the tag is A+D (which may write SIGNAL, FINISH or LABEL, whose effects the machine sees
// as the item is sent) or 0xB (which the GIF reports), this takes nothing and returns
// false, and the GIF sends the writes itself.
bool WritePackedItems(std::uint64_t regs, std::uint32_t nreg, std::uint32_t reg, std::uint32_t& q,
                      const std::uint8_t* items, std::size_t count);

// With drawing threads the writes above are taken on a thread of the model's own, handed
// to it a batch at a time: this hands over those not yet handed over, before the caller
// turns to other work (the GIF calls it at the end of each packet's data it is fed).
void ReleaseWrites();

// Privileged registers at their main-processor addresses: PMODE 0x12000000, SMODE1,
// SMODE2, SRFSH, SYNCH1, SYNCH2, SYNCV, DISPFB1, DISPLAY1, DISPFB2, DISPLAY2, EXTBUF,
// EXTDATA, EXTWRITE, BGCOLOR (0x120000e0), CSR 0x12001000, IMR 0x12001010, BUSDIR
// 0x12001040, SIGLBLID 0x12001080. Other addresses read 0 and ignore writes.
// Writing CSR: 1 in an event bit (SIGNAL, FINISH, HSINT, VSINT, EDWINT) clears it;
// RESET (bit 9) resets the drawing state but keeps local memory and the privileged
// display registers.
std::uint64_t ReadPrivileged(std::uint32_t addr);
void WritePrivileged(std::uint32_t addr, std::uint64_t data);

// The 4 MB local memory. The model counts every call as a write to all of it (what it
// keeps decoded from memory is checked against memory again), so a caller that writes
// asks for the pointer again after drawing.
std::uint8_t* LocalMemory();

// CSR.FIELD (bit 13): the field currently displayed (0 even, 1 odd). The display
// timing code sets it at every vertical blank.
void SetField(int field);

// Sets CSR event bits (CSR bit numbers 0-4: SIGNAL, FINISH, HSINT, VSINT, EDWINT),
// as the display timing does for VSINT; the event hook runs for each bit newly set.
void RaiseEvent(std::uint32_t csrBits);

// Called whenever an event bit becomes set (SIGNAL or FINISH by the register
// writes, others by RaiseEvent), with the bit and whether IMR leaves it unmasked. The
// owner of the interrupt controller installs it; it is kept across Reset.
using EventHook = std::function<void(std::uint32_t csrBit, bool unmasked)>;
void SetEventHook(EventHook hook);

// Called after every write of DISPFB1 (a program shows each new frame by writing it, as
// the graphics library's PutDispEnv does); the display's frame capture installs it. It
// is kept across Reset.
using DisplayHook = std::function<void()>;
void SetDisplayHook(DisplayHook hook);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgba;  // RGBA8, R in the low byte, alpha 0xff
};

// The displayed picture as PMODE, DISPFB1/2, DISPLAY1/2 and BGCOLOR say, in
// frame-buffer pixels: width (DW + 1) / (MAGH + 1), height (DH + 1) / (MAGV + 1) of
// the circuit that decides the size (circuit 1 when enabled, else circuit 2).
// interlacedFrameMode: the whole frame, both fields woven (field is not used).
// Otherwise only the buffer lines that field `field` (0 or 1) shows in interlaced
// frame mode: lines field, field + 2, ..., so the picture has half the height.
// With no circuit enabled the picture has the size of DISPLAY1 and is black.
Picture ReadPicture(bool interlacedFrameMode, int field);

// The display's read-out without waiting for the drawing: the picture ReadPicture(true,
// 0) would give here, from the display registers as they are now and memory as the
// writes sent so far draw it, is handed to the picture sink. With drawing threads the
// GS model's front thread reads it once everything sent before is drawn, and calls the
// sink there, while the caller goes on; otherwise both happen at once on the caller's
// thread. The sink takes the picture and leaves in its place one it is done with (or an
// empty one), whose storage a later read-out reuses. Setting the sink waits until every
// read-out asked for has been handed over.
void SetPictureSink(void (*sink)(Picture&));
void ReadPictureLater();

// The whole model as bytes: local memory (pages that are all zero take one byte), every
// general register as last written, the CLUT buffer and the CBPs of its last loads, the
// vertex queue and the privileged registers. A host-to-local transfer in progress is
// not kept: after LoadState none is open. LoadState refuses (false, a message, the
// model unchanged) bytes that SaveState did not make; a state it accepts draws from
// the next register write exactly as the saved model would have.
std::vector<std::uint8_t> SaveState();
bool LoadState(const std::uint8_t* data, std::size_t size, std::string* error);

// The threads that draw. 1 (the default): the caller's own, each primitive as its
// drawing kick arrives. N from 2 to 16: N worker threads, thread k drawing the rows of
// bands k, k + N, k + 2N, ... (32 rows each) of every primitive, while the caller takes
// the next writes. 0: AutomaticDrawingThreads(). A change waits for the drawing queued.
void SetDrawingThreads(int threads);
int DrawingThreads();
// One for each processor the process may run on but the caller's, at least 2 (1 on a
// single processor) and at most kAutomaticDrawingThreadsLimit. VANTRA_GS_THREADS (1 to
// 16) in the environment fixes it instead: where many programs run side by side, as the
// test runs do, each is better off drawing on its own thread.
inline constexpr int kAutomaticDrawingThreadsLimit = 8;
int AutomaticDrawingThreads();
// Waits until every primitive sent so far is drawn (the reads of memory and state above
// do this themselves; a benchmark that times the drawing calls it).
void FinishDrawing();

}  // namespace host::gs
