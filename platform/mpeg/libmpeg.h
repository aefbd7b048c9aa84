// The main processor's movie library under the console's call names: a decoder over a
// work area, the program-stream demultiplexer with a callback per stream, and pictures
// decoded from the image unit's input (platform/ipu), which DMA channel 4 feeds from the
// caller's ring, as 32-bit 16 x 16 macroblocks that channel 3 writes out.
//
// host: the decoding and the colour conversion run on the host (PssDemux.h and
// MpegDecoder.h say how: BT.601 video levels to full-range RGB, alpha 0x80, macroblocks
// column by column); the work area is checked for size and kept, and the decoder's own
// state lives outside console memory.
#pragma once

#include "platform/ee/eetypes.h"

inline constexpr int SCE_MPEG_WORK_SIZE = 0x120840;  // the smallest work area taken
inline constexpr int SCE_MPEG_MB_BYTES = 1024;        // one 16 x 16 macroblock, RGBA32

struct sceMpeg {
  int width;        // the last picture's size (0 before one)
  int height;
  int frameCount;   // pictures got
  s64 pts;          // the last picture's time stamps (90 kHz), -1 when it had none
  s64 dts;
  void* sys;        // the library's state
};

// Callbacks of the decoder (sceMpegAddCallback).
enum sceMpegCbType {
  sceMpegCbError = 0,       // a message of the library (data: error.message)
  sceMpegCbResetInput = 1,  // the input is to start again empty (sceMpegReset)
  sceMpegCbSaveInput = 2,   // the library is about to borrow the image unit: stop feeding it
  sceMpegCbRestoreInput = 3,  // the unit's input is the caller's again: resume where it was
  sceMpegCbTimeStamp = 4,   // a picture starts: fill in data.ts from the unit's read position
};

struct sceMpegCbDataError {
  const char* message;
};
struct sceMpegCbDataTimeStamp {
  s64 pts;  // -1: none
  s64 dts;
};
union sceMpegCbData {
  sceMpegCbDataError error;
  sceMpegCbDataTimeStamp ts;
};
using sceMpegCallback = int (*)(sceMpeg* mp, sceMpegCbData* data, void* arg);

// Stream callbacks (sceMpegAddStrCallback): the payload of one PES packet, in two pieces
// when it wraps round the caller's ring. A private-stream-1 payload keeps its 4-byte
// prefix. The callback returns 1 when it took the packet, 0 when it cannot now (the
// demultiplexer stops in front of it and offers it again next time).
enum sceMpegStrType {
  sceMpegStrM2V = 0,  // video stream n (0xE0 + n)
  sceMpegStrPCM = 1,  // PCM stream n in private stream 1 (prefix byte 0xA0 + n)
};
struct sceMpegStrData {
  const u8* piece[2];
  int size[2];
  s64 pts;  // -1: none
  s64 dts;
};
using sceMpegStrCallback = int (*)(sceMpeg* mp, sceMpegStrData* data, void* arg);

// Once per program. -> 0.
int sceMpegInit();
// A decoder over work (console memory, at least SCE_MPEG_WORK_SIZE bytes). -> 0, or -1
// for a work area too small.
int sceMpegCreate(sceMpeg* mp, u8* work, int workSize);
int sceMpegDelete(sceMpeg* mp);
// Forgets the stream: the decoder starts afresh and the reset-input callback runs. -> 0.
int sceMpegReset(sceMpeg* mp);
// Sets a callback; -> the one it replaces.
sceMpegCallback sceMpegAddCallback(sceMpeg* mp, sceMpegCbType type, sceMpegCallback func, void* arg);
// -> 0, or -1 for a bad type or stream number (0-15).
int sceMpegAddStrCallback(sceMpeg* mp, sceMpegStrType type, int number, sceMpegStrCallback func, void* arg);

// Demultiplexes size bytes from start inside ring[0, ringSize) and returns the bytes
// consumed (whole pack elements, up to one that a callback refuses or that runs past
// the data). host: final 1 says no more data follows; an element cut short by the end
// is then reported (error callback) and consumed.
int sceMpegDemuxPssRing(sceMpeg* mp, u8* start, int size, u8* ring, int ringSize, int final = 0);

// Decodes the next picture from the image unit's input into out (console memory) as
// macroblocks, column by column, at most mbCount of them; waits (rotating the calling
// thread's ready queue) while the input has no data. -> 0, or -1 when there is no
// picture: a picture larger than mbCount, or the stream's end (sceMpegIsEnd). Damaged
// data is reported through the error callback and skipped.
int sceMpegGetPicture(sceMpeg* mp, u8* out, int mbCount);
// 1 once the sequence end code has been decoded (and its last picture got).
int sceMpegIsEnd(sceMpeg* mp);
