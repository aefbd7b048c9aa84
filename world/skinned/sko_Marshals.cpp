/*
 * Runs the crowd in the stands. sko_Marshals pairs the track's stand curves into stands and owns
 * the flag-waving crowd members (sko_CrowdFlag, an animated pole carrying a cloth) and the eight
 * flag textures. Each Draw re-posts at most one flag and may fire a flash flare at a visible
 * flag's stand. Every random choice goes through sko_CrowdRandom, which reseeds the generator from
 * its own last value, so the same calls after sko_CrowdRandomReset repeat the same crowd. Each
 * flag asks its owner for a spot in its stand and for its texture.
 */
#include "world/skinned/sko_Marshals.h"

#include <cstdio>
#include <cstring>

#include "core/maths/crt_Random.h"
#include "render/model/Animation.h"
#include "render/model/Model.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"
#include "render/texture/gfx_TextureRecord.h"
#include "world/particles/part_Manager.h"
#include "world/skinned/sko_Client.h"
#include "world/skinned/sko_FlagCloth.h"
#include "world/skinned/sko_Names.h"
#include "world/skinned/sko_Timer.h"

namespace {

std::uint32_t s_CrowdSeed = 0;

// Maps 0..255 onto 0.1..0.896875; 128 gives 0.5.
float Fraction() { return static_cast<float>(sko_CrowdRandom() & 255) * 0.003125f + 0.1f; }

}  // namespace

int sko_CrowdRandom() {
  // Reseeding from the stored value keeps the crowd's sequence unaffected by other crt::rand calls
  // made between.
  crt::srand(s_CrowdSeed);
  const int value = crt::rand();
  s_CrowdSeed = static_cast<std::uint32_t>(value);
  return value;
}

void sko_CrowdRandomReset() { s_CrowdSeed = 0; }

// ---- sko_CrowdFlag -----------------------------------------------------------------------------

sko_CrowdFlag::sko_CrowdFlag(sko_Client*, const char* modelName, const char* nodeName, const char* clothTexture,
                             float clothSize)
    : sko_Model(modelName), scn_Renderable(LAYER_MARSHAL), scn_SceneObject(LAYER_MARSHAL) {
  PlayAnimation(0, kAnimLoop);
  m_pCloth = new sko_FlagCloth(clothTexture, clothSize);
  m_pCloth->Attach(this, nodeName);
  m_CullBox.SetSize(2.5f);
}

sko_CrowdFlag::~sko_CrowdFlag() { delete m_pCloth; }

void sko_CrowdFlag::PlaceInStand() {
  if (m_pOwner == nullptr || m_Stand < 0) return;
  Vec4 length{};
  const Vec4 spot = m_pOwner->RandomSpot(m_Stand, &length);
  m_CullPosition = spot;
  const float heading =
      static_cast<float>(Float_Atan2(-length.x, length.z));
  // The placed position has z negated, while the cull test keeps the spot as the curve gives it.
  Place(Vec4{spot.x, spot.y, -spot.z, 1.0f}, heading);
  Model_Update(Info());
}

void sko_CrowdFlag::Draw() {
  if (!m_Shown) return;
  const int pass = m_CullBox.Test(m_CullPosition);
  if (pass == 2) return;
  sko_SetRenderState();
  // The texture index is masked to 0-7, one of the eight loaded flag textures.
  if (m_pOwner != nullptr) sko_MakeResident(m_pOwner->FlagTexture(m_FlagTexture & 7));
  m_pCloth->Draw(pass);
  if (!m_DrawPole) {
    // Without a pole, the model is still updated so the cloth's node follows the animation.
    Model_Update(Info());
  } else {
    BindTextures();
    UpdateAndDraw(pass, 255);
  }
}

void sko_CrowdFlag::Update() { m_pCloth->Update(); }

// ---- sko_Marshals ------------------------------------------------------------------------------

sko_Marshals::sko_Marshals(sko_Client* client) : scn_Renderable(LAYER_CROWD), m_pClient(client) {
  for (int i = 0; i < kFlags; ++i) {
    sko_CrowdFlag* flag = new sko_CrowdFlag(client, "flag", "crowdflag", "flags\\flag1", 0.5f);
    flag->PlayAnimation(0, kAnimLoop);
    flag->m_DrawPole = 0;
    flag->m_Shown = 0;
    flag->m_pOwner = this;
    if (flag->Info() != nullptr && flag->Info()->anim != nullptr)
      flag->Info()->anim->rate *= 0.7f + static_cast<float>(i) * 0.0555556f;
    m_pFlags[i] = flag;
  }
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  char name[128];
  sko_Names::FlagTexture(name, sizeof name, 1);
  m_pFlagTextures[0] = cache->Load(name, -1);
  // Textures 2-8 are loaded with the first texture's slot, or -1 when it has no record.
  const int slot =
      m_pFlagTextures[0] != nullptr && m_pFlagTextures[0]->GetRecord() != nullptr ? m_pFlagTextures[0]->GetRecord()->slot : -1;
  for (int i = 2; i <= 8; ++i) {
    sko_Names::FlagTexture(name, sizeof name, i);
    m_pFlagTextures[i - 1] = cache->Load(name, slot);
  }
  // The three flash flares of the race's particle manager (made with the race assets,
  // before the client builds its trackside world).
  if (part_Manager* particles = part_Manager::Made()) {
    for (part_Flare*& flare : m_pFlares) flare = particles->SpawnFlare();
  }
  if (client == nullptr) return;
  // Stands fill in curve order until kStands are found.
  for (int c = 0; c < client->SkoCurveCount() && m_StandCount < kStands; ++c) {
    char partner[64];
    if (!PartnerName(client->SkoCurveName(c), partner, sizeof partner)) continue;
    const int other = client->SkoFindCurve(partner);
    if (other < 0) continue;
    m_Stands[m_StandCount++] = {c, other};
  }
}

sko_Marshals::~sko_Marshals() {
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  for (gfx_Texture*& t : m_pFlagTextures) {
    if (t != nullptr) cache->ReleaseRef(&t);
  }
  for (sko_CrowdFlag*& flag : m_pFlags) {
    delete flag;
    flag = nullptr;
  }
}

// "stand1abc" pairs with "stand2abc" and "standA1" with "standA2". Other names, "stand2..." among
// them, have no partner, so each stand is found once, from its "1" curve.
bool sko_Marshals::PartnerName(const char* name, char* partner, int size) {
  if (name == nullptr || std::strncmp(name, "stand", 5) != 0) return false;
  const std::size_t n = std::strlen(name);
  if (n > 5 && name[5] == '1') {
    std::snprintf(partner, static_cast<std::size_t>(size), "stand2%s", name + 6);
    return true;
  }
  if (n > 6 && name[6] == '1') {
    std::snprintf(partner, static_cast<std::size_t>(size), "stand%c2", name[5]);
    return true;
  }
  return false;
}

Vec4 sko_Marshals::RandomSpot(int k, Vec4* lengthOut) const {
  const Stand& s = m_Stands[k];
  // p is the first curve's start, length spans the first curve and depth the second. The spot is p
  // + f x depth + g x length, with f and g in 0.1..0.9; f = g = 0.5 gives the middle.
  const int m = m_pClient->SkoCurvePointCount(s.first), n = m_pClient->SkoCurvePointCount(s.second);
  const Vec4 p = m_pClient->SkoCurvePoint(s.first, 0);
  const Vec4 l0 = m_pClient->SkoCurvePoint(s.first, m > 0 ? m - 1 : 0);
  const Vec4 d1 = m_pClient->SkoCurvePoint(s.second, n > 0 ? n - 1 : 0);
  const Vec4 d0 = m_pClient->SkoCurvePoint(s.second, 0);
  const Vec4 length{l0.x - p.x, l0.y - p.y, l0.z - p.z, 0.0f};
  const Vec4 depth{d1.x - d0.x, d1.y - d0.y, d1.z - d0.z, 0.0f};
  const float f = Fraction();
  const float g = Fraction();
  if (lengthOut != nullptr) *lengthOut = length;
  return Vec4{p.x + depth.x * f + length.x * g, p.y + depth.y * f + length.y * g, p.z + depth.z * f + length.z * g,
              1.0f};
}

part_Flare* sko_Marshals::Flare(int i) const {
  if (i < 0 || i >= kFlares || m_pFlares[i] == nullptr) return nullptr;
  const part_Manager* particles = part_Manager::Made();
  return particles != nullptr && particles->HasFlare(m_pFlares[i]) ? m_pFlares[i] : nullptr;
}

void sko_Marshals::FlashInStand(int stand) {
  const Vec4 spot = RandomSpot(stand);
  // A flare gone from the particle manager is skipped, but the flash still counts and the rotation
  // advances.
  if (part_Flare* flare = Flare(m_NextFlare)) {
    flare->SetPosition(spot);
    flare->Start();
  }
  ++m_Flashes;
  m_NextFlare = (m_NextFlare + 1) % kFlares;
  // The next flash comes after 0-127 further draws.
  m_FlashCountdown = sko_CrowdRandom() & 127;
}

void sko_Marshals::Draw() {
  if (m_StandCount == 0) return;
  // Posting: the first flag that is not settled in a stand in view gets a new stand.
  for (sko_CrowdFlag* flag : m_pFlags) {
    // Flags shown in a visible stand are skipped; the first other flag is re-posted and the loop
    // stops, so at most one flag moves per Draw.
    if (flag->m_Stand >= 0 && flag->m_CullBox.m_Visibility != 0 && flag->m_Shown) continue;
    flag->m_Stand = sko_CrowdRandom() % m_StandCount;
    int together = 0;
    // The count includes the flag itself. Above kStandLimit, the flag is hidden with no stand and
    // tried again next Draw.
    for (const sko_CrowdFlag* other : m_pFlags) together += other->m_Stand == flag->m_Stand;
    if (together > kStandLimit) {
      flag->m_Stand = -1;
      flag->m_Shown = 0;
    } else {
      flag->m_Shown = 1;
      flag->m_FlagTexture = (sko_CrowdRandom() >> 4) & 7;
      flag->PlaceInStand();
      flag->m_pCloth->Reset();
      if (flag->Info() != nullptr && flag->Info()->anim != nullptr)
        flag->Info()->anim->start = -(sko_CrowdRandom() & 4095);
    }
    break;
  }
  // A flash, when the countdown has run out.
  if (m_FlashCountdown-- >= 0) return;
  const sko_CrowdFlag* flag = m_pFlags[m_FlashCursor];
  // When the cursor's flag is not visible, no flash fires and the countdown is not reset, so the
  // next Draw tries the next flag.
  if (flag->m_Stand >= 0 && flag->m_CullBox.m_Visibility != 0) FlashInStand(flag->m_Stand);
  m_FlashCursor = (m_FlashCursor + 1) % kFlags;
}
