// What a model load reports to whoever asked for it: every texture a mesh of the model
// selects. The caller (a trackside figure) sets g_ModelLoadContext to its own context
// for the length of the load; the mesh loader reports to it when it is set.
#pragma once

class gfx_Texture;

class ModelLoadContext {
 public:
  virtual ~ModelLoadContext() = default;
  // Called once for each texture change in a mesh's packets.
  virtual void AddTextureSlot(gfx_Texture* texture) = 0;
};

// The context of the model being loaded, or null. Forgotten with the model library's
// other state on a fresh machine.
extern ModelLoadContext* g_ModelLoadContext;
