// The host side of the graphics library: its module state and the path its own
// packets take.
#pragma once

#include <cstdint>

namespace host::gslib {

// A fresh machine: the library's state (video mode, debug consoles) cleared.
void Reset();
// Closes every debug console (part of Reset).
void ResetDevCons();

// Sends a packet of the library to PATH3: by GIF DMA when it lies in console memory,
// else straight into the GIF.
void SendPath3(const void* packet, std::uint32_t qwords);

}  // namespace host::gslib
