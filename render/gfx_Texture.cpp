/*
 * Wraps a texture record as something that can be uploaded and selected. A managed record given an
 * in-range slot gets that slot's VRAM address, and its palette and level upload packets are
 * patched with matching BITBLTBUF words. Every record then gets a select packet built with the
 * packet builder. Upload and Select only queue calls to the record and to that packet. The
 * round-robin counter and the filter mode are file-wide; the filter mode is read only while
 * packets are built, so changing it affects later textures only, and ForgetMachine resets both.
 */
#include "render/gfx_Texture.h"

#include <cstring>

#include "render/Texture.h"
#include "render/TextureManager.h"
#include "render/gfx_PacketBuilder.h"
#include "render/gfx_RenderQueue.h"
#include "render/gfx_TextureRecord.h"
#include "render/scn_DeferredRelease.h"

namespace {

// The slot the next round-robin texture takes, cycling 0 to 7.
int s_RoundRobinSlot = 0;
int s_FilterMode = 1;

// BITBLTBUF: destination base block, buffer width (64 pixels) and format.
u64 BitBltBuf(s32 dbp, s32 dbw, u32 dpsm) {
  // Each field is masked before shifting: base to 14 bits at bit 32, width to 6 bits at bit 48,
  // format to 6 bits at bit 56, so larger values are truncated rather than spilling into the next
  // field.
  return static_cast<u64>(dbp & 0x3fff) << 32 | static_cast<u64>(dbw & 0x3f) << 48 | static_cast<u64>(dpsm & 0x3f) << 56;
}

// The BITBLTBUF data word of an upload packet sits in its third quadword.
void SetPacketBitBlt(u8* packet, u64 value) {
  // A null packet is ignored; otherwise bytes 32 to 39 are overwritten.
  if (packet) std::memcpy(packet + 32, &value, 8);
}

}  // namespace

gfx_Texture::gfx_Texture(gfx_TextureRecord* record) : gfx_Texture(record, NextRoundRobinSlot()) {}

gfx_Texture::gfx_Texture(gfx_TextureRecord* record, int slot) : gfx_Image(record->width, record->height) {
  BuildPackets(record, slot);
}

gfx_Texture::~gfx_Texture() {
  Scene_FreeAfterFrame(m_pSelect);
  m_pSelect = nullptr;
  if (m_pRecord) Texture_Release(m_pRecord);
}

void gfx_Texture::BuildPackets(gfx_TextureRecord* record, int slot) {
  // An unmanaged record, or a slot outside the table, keeps its own addresses and packets; the
  // select packet is still built.
  if (record->managed && slot >= 0 && slot < kTextureSlotCount) {
    record->slot = slot;
    record->paletteAddress = g_TextureSlotAddress[slot];
    record->vramAddress = record->paletteAddress + 4;
    if (record->levels && record->levels[0]) SetPacketBitBlt(record->levels[0]->palettePacket, BitBltBuf(record->paletteAddress, 1, 0x00));
    s32 dbp = record->vramAddress;
    // Only a 256 x 256 texture uses the 0x1b format for its unpacked levels.
    const bool page = record->width == 256 && record->height == 256;
    for (s32 i = 0; record->levels && i < record->levelCount; ++i) {
      gfx_TextureLevel* level = record->levels[i];
      if (!level) continue;
      const s32 w = level->width, h = level->height;
      u64 bitblt;
      if (level->packed)
        bitblt = BitBltBuf(dbp, (w / 2 + 63) / 64, 0x00);       // PSMCT32
      else
        bitblt = BitBltBuf(dbp, (w + 63) / 64, page ? 0x1b : 0x13);  // PSMT8H / PSMT8
      SetPacketBitBlt(level->packet, bitblt);
      // Each level starts right after the previous one: a 256 x 256 level advances the base by (64
      // * 256 + 63) / 64 = 256, and a 128 x 128 level by 64.
      dbp += (((w + 3) / 4) * h + 63) / 64;
    }
  }
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  b->Begin(1, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  // The filter mode is captured here, at build time.
  b->SetTexture(record, 0, s_FilterMode);
  b->EndGsRegs();
  b->EndTag();
  b->End();
  // The destructor hands this packet to the end-of-frame release.
  m_pSelect = b->DetachSync();
  m_pRecord = record;
  m_pUpload = record;
}

void gfx_Texture::Upload() const { gfx_RenderQueue::Call(m_pUpload); }

void gfx_Texture::Select() const { gfx_RenderQueue::Call(m_pSelect); }

void gfx_Texture::SetFilterMode(int mode) { s_FilterMode = mode; }
int gfx_Texture::GetFilterMode() { return s_FilterMode; }

int gfx_Texture::NextRoundRobinSlot() {
  const int slot = s_RoundRobinSlot;
  // The ninth texture made this way reuses slot 0.
  s_RoundRobinSlot = (s_RoundRobinSlot + 1) % 8;
  return slot;
}

void gfx_Texture::ForgetMachine() {
  s_RoundRobinSlot = 0;
  s_FilterMode = 1;
}
