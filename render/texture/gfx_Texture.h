// A texture handle: a loaded texture record with the two packets the render queue needs
// to use it, the record's upload chain and a prebuilt select packet (one block of GS
// register writes: TEX1_1, TEX0_1, MIPTBP1_1, MIPTBP2_1, TEXFLUSH).
#pragma once

#include "platform/ee/eetypes.h"
#include "render/texture/gfx_Image.h"

struct gfx_TextureRecord;

class gfx_Texture : public gfx_Image {
 public:
  // Builds the handle on the next round-robin slot (0-7) or on the given slot.
  explicit gfx_Texture(gfx_TextureRecord* record);
  gfx_Texture(gfx_TextureRecord* record, int slot);
  // Queues the select packet for release after the frame and releases the record.
  ~gfx_Texture() override;

  // Places a managed record in the slot (palette at the slot's address, the levels
  // after it) and builds the select packet.
  void BuildPackets(gfx_TextureRecord* record, int slot);

  // Append a CALL of the upload chain / of the select packet to the render queue.
  void Upload() const;
  void Select() const;

  gfx_TextureRecord* GetRecord() const { return m_pRecord; }
  const void* GetSelectPacket() const { return m_pSelect; }
  const gfx_TextureRecord* GetUploadChain() const { return m_pUpload; }

  // The filtering of select packets built from now on: 1 bilinear with mip-maps, 0
  // point sampling (the texture cache's mode).
  static void SetFilterMode(int mode);
  static int GetFilterMode();
  // The round-robin slot: its value, after which it advances modulo 8.
  static int NextRoundRobinSlot();
  // host: forgets the round-robin slot and the mode of the previous machine.
  static void ForgetMachine();

 private:
  gfx_TextureRecord* m_pRecord = nullptr;
  void* m_pSelect = nullptr;
  gfx_TextureRecord* m_pUpload = nullptr;
};
