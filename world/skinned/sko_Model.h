// A skinned trackside figure's hold on its model: here, the list of textures its meshes
// select, which must be resident in video memory before the figure is drawn.
//
// While a figure's model loads, g_ModelLoadContext (the model library's) names it, and
// the mesh loading reports every texture a mesh selects to its AddTextureSlot.
#pragma once

#include "platform/ee/eetypes.h"
#include "render/model/ModelLoadContext.h"

class gfx_Texture;

class sko_Model : public ModelLoadContext {
 public:
  static constexpr int kTextureSlots = 9;

  sko_Model() = default;
  sko_Model(const sko_Model&) = delete;
  sko_Model& operator=(const sko_Model&) = delete;
  ~sko_Model() override = default;

  // Appends the texture unless the list holds it already. The list holds nine: a tenth
  // distinct texture is not listed.
  void AddTextureSlot(gfx_Texture* texture) override;
  void ClearTextureSlots();
  int GetTextureSlotCount() const { return m_TextureSlotCount; }
  gfx_Texture* GetTextureSlot(int i) const { return m_pTextureSlots[i]; }

 private:
  s32 m_TextureSlotCount = 0;
  gfx_Texture* m_pTextureSlots[kTextureSlots] = {};
};
