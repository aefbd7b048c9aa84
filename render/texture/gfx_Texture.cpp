/*
 * Wraps a loaded texture record in a handle the render queue can use. Construction places a
 * managed record on a VRAM slot, then records a select packet that the packet builder makes from
 * the record and the current filter mode. Upload and Select only queue CALLs of the record's
 * upload chain and of that packet. Destruction hands the select packet to the after-frame release
 * and then releases the record. The round-robin slot and the filter mode are file-wide state that
 * ForgetMachine puts back to 0 and 1.
 */
#include "render/texture/gfx_Texture.h"

#include "render/texture/Texture.h"
#include "render/texture/TextureManager.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/texture/gfx_TextureRecord.h"
#include "render/scene/scn_DeferredRelease.h"

namespace {

// Cycles 0-7: three handles built without a slot take slots 0, 1 and 2.
int s_RoundRobinSlot = 0;
// Starts at 1, so packets are bilinear with mip-maps until SetFilterMode is called.
int s_FilterMode = 1;

}  // namespace

gfx_Texture::gfx_Texture(gfx_TextureRecord* record) : gfx_Texture(record, NextRoundRobinSlot()) {}

gfx_Texture::gfx_Texture(gfx_TextureRecord* record, int slot) : gfx_Image(record->width, record->height) {
  BuildPackets(record, slot);
}

gfx_Texture::~gfx_Texture() {
  // Freed only after the frame, because a CALL that Select queued this frame may still point at
  // the packet.
  Scene_FreeAfterFrame(m_pSelect);
  m_pSelect = nullptr;
  if (m_pRecord) Texture_Release(m_pRecord);
}

void gfx_Texture::BuildPackets(gfx_TextureRecord* record, int slot) {
  // A managed record goes to the slot (fatal when the slot is not reserved or too
  // small); a 256 x 256 texture in a shared page keeps its placement.
  if (record->managed) Texture_PlaceInSlot(record, slot);
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  b->Begin(1, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  b->SetTexture(record, 0, s_FilterMode);
  b->EndGsRegs();
  b->EndTag();
  b->End();
  // The handle keeps the detached packet, and the destructor frees it.
  m_pSelect = b->DetachSync();
  m_pRecord = record;
  // The record itself is the upload chain, since the chain sits at the record's address.
  m_pUpload = record;
}

void gfx_Texture::Upload() const { gfx_RenderQueue::Call(m_pUpload); }

void gfx_Texture::Select() const { gfx_RenderQueue::Call(m_pSelect); }

void gfx_Texture::SetFilterMode(int mode) { s_FilterMode = mode; }
int gfx_Texture::GetFilterMode() { return s_FilterMode; }

int gfx_Texture::NextRoundRobinSlot() {
  const int slot = s_RoundRobinSlot;
  // From slot 7 the next value is 0.
  s_RoundRobinSlot = (s_RoundRobinSlot + 1) % 8;
  return slot;
}

void gfx_Texture::ForgetMachine() {
  s_RoundRobinSlot = 0;
  s_FilterMode = 1;
}
