#include "world/skinned/sko_Model.h"

void sko_Model::AddTextureSlot(gfx_Texture* texture) {
  for (s32 i = 0; i < m_TextureSlotCount; ++i) {
    if (m_pTextureSlots[i] == texture) return;
  }
  if (m_TextureSlotCount < kTextureSlots) m_pTextureSlots[m_TextureSlotCount++] = texture;
}

void sko_Model::ClearTextureSlots() {
  for (gfx_Texture*& t : m_pTextureSlots) t = nullptr;
  m_TextureSlotCount = 0;
}
