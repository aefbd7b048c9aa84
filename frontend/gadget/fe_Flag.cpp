// The flag (kind 6): a strip of cloth rippling in the wind, drawn from prebuilt packets
// that carry their own geometry; each draw shows every frame of its texture set once,
// each with a packet three further on, and the animation moves on one packet per draw.
#include <cstring>

#include "frontend/gadget/fe_Draw.h"
#include "frontend/gadget/fe_FlagPackets.h"
#include "frontend/gadget/fe_Gadget_local.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/texture/gfx_TextureRecord.h"

namespace {

// The shown texture's name is expected to be the given name behind the "fife/textures/" prefix. A
// null name, a different frame count or no shown texture all count as different, which forces a
// reload.
bool SameTexture(const fe_GadgetFlag* flag, const char* name, int count) {
  if (!name || count != flag->frames.count || !flag->frames.shown) return false;
  constexpr char kPrefix[] = "fife/textures/";
  const char* shown = flag->frames.shown->name;
  return std::strncmp(shown, kPrefix, sizeof kPrefix - 1) == 0 && std::strcmp(shown + sizeof kPrefix - 1, name) == 0;
}

// The packet is called only after its texture is uploaded and selected, since the packets carry no
// texture of their own. Each call moves the cursor on by three modulo the packet count: with 10
// packets, cursor 8 becomes 1.
void DrawFrame(fe_GadgetFlag* flag, gfx_TextureRecord* texture, int* cursor) {
  if (!texture || !texture->levels) return;
  fe_EnsureTexture(texture);
  if (!flag->file) return;
  fe_DrawSetState(texture, FE_BLEND_STANDARD, false, false);
  gfx_RenderQueue::Call(flag->file->packets[*cursor]);
  *cursor = (*cursor + 3) % flag->packetCount;
}

}  // namespace

fe_Word fe_FlagHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b) {
  auto* flag = static_cast<fe_GadgetFlag*>(gadget);
  fe_Word result = 0;
  switch (message) {
    case FE_MSG_INIT:
      return 1;
    case FE_MSG_SET_TEXTURE:
      // Setting the texture already shown keeps the loaded frames rather than releasing and
      // reloading them.
      if (SameTexture(flag, fe_As<const char>(a), static_cast<int>(b))) return 0;
      fe_ReleaseFrames(&flag->frames);
      fe_LoadFrames(&flag->frames, fe_As<const char>(a), static_cast<int>(b));
      if ((flag->flags & FE_GADGET_TEXSIZE) && flag->frames.shown) {
        flag->width = flag->frames.shown->width;
        flag->height = flag->frames.shown->height;
      }
      return 0;
    case FE_MSG_DRAW: {
      fe_DrawSiblings(flag, a, b);
      // A local copy of the cursor is used, so the stored cursor moves only one packet per draw
      // however many frames are drawn. With 2 frames and cursor 4, packets 4 and 7 are called and
      // the cursor becomes 5.
      int cursor = flag->cursor;
      if (flag->frames.count == 1) {
        DrawFrame(flag, flag->frames.shown, &cursor);
      } else {
        for (int i = 0; i < flag->frames.count; ++i) DrawFrame(flag, flag->frames.table[i], &cursor);
      }
      // A flag whose file failed to load keeps packetCount 0, so the modulo is skipped.
      if (flag->packetCount > 0) flag->cursor = (flag->cursor + 1) % flag->packetCount;
      fe_AnimateFrames(flag, &flag->frames);
      fe_DrawChildren(flag, a, b);
      return 0;
    }
    // The frames and packets are released first, because fe_DestroyGadget frees the record that
    // holds them.
    case FE_MSG_DESTROY:
      fe_ReleaseFrames(&flag->frames);
      fe_FreeFlagPackets(flag->file);
      flag->file = nullptr;
      fe_DestroyGadget(flag);
      return 0;
    default:
      if (fe_FrameMessage(flag, &flag->frames, message, a, &result)) return result;
      fe_CommonMessage(flag, message, a, b, &result);
      return result;
  }
}

fe_Gadget* fe_NewFlag(fe_Gadget* parent, const char* texture, int frames, int x, int y, int width, int height,
                      u32 flags) {
  // The counter is taken before creation, so a failed creation still uses up a file number.
  const int number = g_FlagCounter++;
  fe_Gadget* gadget = fe_CreateGadget(parent, FE_KIND_FLAG, x, y, width, height, flags);
  if (!gadget) return nullptr;
  auto* flag = static_cast<fe_GadgetFlag*>(gadget);
  fe_SendMessage(flag, FE_MSG_SET_TEXTURE, fe_Ptr(texture), frames);
  flag->colour = 0x808080;
  flag->alpha = 128u << 24;
  flag->file = fe_LoadFlagPackets(number);
  if (flag->file) {
    flag->packetCount = flag->file->count;
    flag->packetQwords = flag->file->qwords;
  }
  return flag;
}
