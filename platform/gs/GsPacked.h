// A GIF PACKED data item as the GS register write it makes: shared by the GIF, which
// converts items as they arrive, and the GS model's front thread, which converts the
// items the GIF hands it whole (host::gs::WritePackedItems).
#pragma once

#include <cstdint>

namespace host::gs {

// The item of register descriptor `desc` (0x0-0xF) in the quadword lo, hi: calls
// write(address, value) for the register write it makes, none for NOP; q is the Q of
// the last ST, which RGBAQ takes (ST sets it). Descriptor 0xB (reserved) writes nothing
// here: the GIF reports it.
template <class Write>
inline void PackedItem(std::uint32_t desc, std::uint64_t lo, std::uint64_t hi, std::uint32_t& q, Write&& write) {
  const std::uint32_t w0 = static_cast<std::uint32_t>(lo), w1 = static_cast<std::uint32_t>(lo >> 32);
  const std::uint32_t w2 = static_cast<std::uint32_t>(hi), w3 = static_cast<std::uint32_t>(hi >> 32);
  switch (desc) {
    case 0x0: write(std::uint8_t{0x00}, lo & 0x7ff); break;  // PRIM
    case 0x1:                                                // RGBAQ with the current Q
      write(std::uint8_t{0x01}, (w0 & 0xff) | (w1 & 0xff) << 8 | (w2 & 0xff) << 16 | std::uint64_t{w3 & 0xff} << 24 |
                                    std::uint64_t{q} << 32);
      break;
    case 0x2:  // ST; Q waits for the next RGBAQ
      write(std::uint8_t{0x02}, lo);
      q = w2;
      break;
    case 0x3: write(std::uint8_t{0x03}, (w0 & 0x3fff) | (w1 & 0x3fff) << 16); break;  // UV
    case 0x4: {                                                                     // XYZF2
      const std::uint64_t v = (w0 & 0xffff) | (w1 & 0xffff) << 16 | std::uint64_t{(w2 >> 4) & 0xffffff} << 32 |
                              std::uint64_t{(w3 >> 4) & 0xff} << 56;
      write(std::uint8_t{(w3 & 0x8000) ? std::uint8_t{0x0c} : std::uint8_t{0x04}}, v);
      break;
    }
    case 0x5: {  // XYZ2
      const std::uint64_t v = (w0 & 0xffff) | (w1 & 0xffff) << 16 | std::uint64_t{w2} << 32;
      write(std::uint8_t{(w3 & 0x8000) ? std::uint8_t{0x0d} : std::uint8_t{0x05}}, v);
      break;
    }
    case 0x6: case 0x7: case 0x8: case 0x9:  // TEX0_1/2, CLAMP_1/2
      write(static_cast<std::uint8_t>(desc), lo);
      break;
    case 0xa: write(std::uint8_t{0x0a}, std::uint64_t{(w3 >> 4) & 0xff} << 56); break;  // FOG
    case 0xb: break;                                                                  // reserved
    case 0xc: case 0xd: write(static_cast<std::uint8_t>(desc), lo); break;             // XYZF3, XYZ3
    case 0xe: write(static_cast<std::uint8_t>(w2 & 0xff), lo); break;                 // A+D
    default: break;                                                                   // NOP
  }
}

}  // namespace host::gs
