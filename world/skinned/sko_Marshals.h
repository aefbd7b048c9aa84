// The crowd in the stands: ten crowd flags, each a cloth waving on an animated pole,
// which wander from stand to stand so that they gather in the stands the camera sees,
// and short flashes of light at random spots of the stands where flags are. A stand is
// a pair of the track's path curves ("stand1north" with "stand2north", "standA1" with
// "standA2"): the first curve's ends give the stand's corner and length edge, the
// second's its depth edge. sko_Marshals owns the flags; it is a renderable of layer 14
// ("Crowd"), each flag a renderable and scene object of layer 13 ("Marshal").
#pragma once

#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_SceneObject.h"
#include "world/skinned/sko_Model.h"

class gfx_Texture;
class part_Flare;
class sko_Client;
class sko_FlagCloth;
class sko_Marshals;

// The private random source of the crowd: the C library generator's step, re-seeding
// the program's generator with its own seed on every call.
int sko_CrowdRandom();
// host: the seed of a fresh machine's program is 0.
void sko_CrowdRandomReset();

class sko_CrowdFlag : public sko_Model, public scn_Renderable, public scn_SceneObject {
 public:
  sko_CrowdFlag(sko_Client* client, const char* modelName, const char* nodeName, const char* clothTexture,
                float clothSize);
  ~sko_CrowdFlag() override;

  void Draw() override;
  void Update() override;
  // Puts the flag at a random spot of its stand, facing along the stand.
  void PlaceInStand();

  s32 m_Shown = 0;     // standing in a stand and drawn
  s32 m_DrawPole = 1;  // 0: only the cloth is drawn
  sko_CullBox m_CullBox;
  sko_Marshals* m_pOwner = nullptr;
  s32 m_FlagTexture = 0;  // 0-7
  s32 m_Stand = -1;
  Vec4 m_CullPosition{0.0f, 0.0f, 0.0f, 1.0f};
  sko_FlagCloth* m_pCloth = nullptr;
};

class sko_Marshals : public scn_Renderable {
 public:
  static constexpr int kFlags = 10;
  static constexpr int kStands = 50;
  static constexpr int kFlares = 3;
  static constexpr int kStandLimit = 4;

  struct Stand {
    int first = -1;   // curve indices of the client's curve set
    int second = -1;
  };

  explicit sko_Marshals(sko_Client* client);
  ~sko_Marshals() override;
  void Draw() override;

  // The stand partner's name of a curve's name ("stand2north" for "stand1north",
  // "standA2" for "standA1..."): false when the name makes no stand.
  static bool PartnerName(const char* name, char* partner, int size);
  // A random spot of stand k (x, y, z of the track), and its length edge.
  Vec4 RandomSpot(int k, Vec4* length = nullptr) const;

  // The flash flare i (0-2) taken from the race's particle manager at construction;
  // null when there was no manager or it has since dropped the flare (a flash then only
  // counts).
  part_Flare* Flare(int i) const;

  int StandCount() const { return m_StandCount; }
  const Stand& StandAt(int k) const { return m_Stands[k]; }
  sko_CrowdFlag* Flag(int i) const { return m_pFlags[i]; }
  gfx_Texture* FlagTexture(int i) const { return m_pFlagTextures[i]; }
  int FlashCountdown() const { return m_FlashCountdown; }
  int FlashCursor() const { return m_FlashCursor; }
  int NextFlare() const { return m_NextFlare; }
  int Flashes() const { return m_Flashes; }
  sko_Client* Client() const { return m_pClient; }

 private:
  void FlashInStand(int stand);

  sko_Client* m_pClient;
  sko_CrowdFlag* m_pFlags[kFlags] = {};
  gfx_Texture* m_pFlagTextures[8] = {};
  Stand m_Stands[kStands];
  int m_StandCount = 0;
  int m_FlashCursor = 0;
  int m_NextFlare = 0;
  int m_FlashCountdown = 0;
  int m_Flashes = 0;
  // Owned by the particle manager, which may go first: looked up in it before each use.
  part_Flare* m_pFlares[kFlares] = {};
};
