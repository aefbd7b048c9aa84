// The picture: the graphics devices' boot, the field timing, and where each frame goes.
//
// At every vertical blank (the start of each field) the display takes the picture the
// GS showed during the field that ends (read as PMODE, DISPFB and DISPLAY say, the
// whole buffer at once), counts it as frame n (n = the field that ended, from 0), and
// then sets the GS CSR's FIELD bit to the new field's parity (0 even, 1 odd) and its
// VSINT event, just before the vertical-blank interrupt opens the field.
//
// Headless with a frame directory: every frame's hash is kept (FrameHashes) and
// appended to "<dir>/frames.txt" as "<frame> <hash in hex>"; the frames of the frame
// list are written as "<dir>/frame<NNNNNN>.png". Without one (and without a window) no
// picture is read at the vertical blank: nothing would look at it. When the machine stops, the picture it
// shows then (the fatal error screen's, say) is the last frame, the field in progress. In a window (SDL2): each frame is
// presented at the vertical blank, scaled to a 4:3 area of the window that keeps its
// aspect; closing the window stops the machine (status 0). A field of --await-input
// (a window in virtual time) begins only once the window shows the frame before it and
// its input has changed: "host: field N: waiting for the window's input" on stderr, then
// machine time stands still until then.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/gs/Gs.h"
#include "platform/machine/MachineOptions.h"

namespace host::display {

// Resets every graphics device of a fresh machine (DMA controller, VIF0/VIF1, both
// vector units, GIF, GS, the graphics library) and starts the field timing with these
// options. Called once per machine, on its first thread or before it runs. The frame
// directory is made (with its parents) when it does not exist; false with a message
// when it cannot be made or frames.txt cannot be written there (printed when error is
// null: tests that re-boot the graphics inside a run).
bool BootGraphics(const MachineOptions& options, std::string* error = nullptr);

// The machine has stopped: lists and writes the picture it shows as the last frame.
void FinishFrames();

// Ends the window (if any) and closes the frame files.
void ShutdownGraphics();

// Records what the GIF sends the GS during the program's frame `frame`: from its
// frame-th write of DISPFB1 since boot (from 0; the graphics library's PutDispEnv makes
// one each time a new frame is shown, just before that frame's drawing is sent) to the
// next, with the GS's state at its start; writes it to path as a GS capture
// (platform/gif/GifCapture.h) when the frame ends, or when the machine stops first.
// Replaces an earlier request (a frame already begun is never recorded). The boot sets
// this from --gs-capture and --gs-capture-frame.
void CaptureFrame(std::uint64_t frame, const std::string& path);
// True until the requested capture is written.
bool CapturePending();
// DISPFB1 writes since boot (the number of the program's next frame).
std::uint64_t FramesShown();

// Hashes of every frame since boot, in order (kept only with a frame directory).
const std::vector<std::uint64_t>& FrameHashes();

// The hash of a picture (64 bits, over its width, height and RGBA words).
std::uint64_t PictureHash(const gs::Picture& picture);

// The displayed picture now.
gs::Picture CurrentPicture();

// Parses a frame list "1,5,10-20" into inclusive ranges; false with a message when it
// is malformed.
bool ParseFrameList(const std::string& text, std::vector<std::pair<std::uint64_t, std::uint64_t>>* ranges,
                    std::string* error);

}  // namespace host::display
