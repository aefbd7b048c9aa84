// The file names of the skinned trackside figures' per-team and per-driver textures and
// models, formed from the championship's names (core/files/RaceNames.h). The disc's
// figure generator writes the files under these same names.
//
// Team slots are the descriptions' "teamno" values 1-11 (slot 0 is slot 1's twin); a
// slot outside 0-11 names slot 1's files. Driver ids are "driverid" 0-31; ids without a
// driver of the championship wear driver 0's helmet.
#pragma once

#include <cstdio>

#include "core/files/RaceNames.h"

namespace sko_Names {

inline constexpr int kTeamSlots = 12;
inline constexpr int kDriverIds = 32;
// The team whose folder the crew's and the driver's models load their textures from.
inline constexpr int kModelTeam = 1;

// The team's folder name ("arcadia").
inline const char* TeamFolder(int slot) {
  if (slot < 1 || slot >= kTeamSlots) slot = 1;
  return names::kTeams[slot - 1];
}

inline const char* DriverName(int id) {
  if (id < 0 || id >= names::kDriverCount) id = 0;
  return names::kDrivers[id].name;
}

// The crew's two overall textures: "skins\textures\<team>\pitguy1.tga" and "pitguy2".
inline void CrewTexture(char* out, int size, int slot, int i) {
  std::snprintf(out, static_cast<std::size_t>(size), "skins\\textures\\%s\\pitguy%d.tga", TeamFolder(slot), i + 1);
}

// The podium figure's parts: 0 hat and trophy, 1 arms and legs, 2 body, 3 boots.
inline constexpr const char* kPodiumParts[4] = {"hat", "limbs", "body", "boots"};
// The reference textures the podium models select: hat, limbs, body and the face.
inline constexpr const char* kPodiumReferences[4] = {"hat", "limbs", "body", "head"};

inline void PodiumTexture(char* out, int size, int slot, int part) {
  std::snprintf(out, static_cast<std::size_t>(size), "skins\\textures\\podium\\%s_%s.tga", TeamFolder(slot),
                kPodiumParts[part & 3]);
}
inline void PodiumReference(char* out, int size, int part) {
  std::snprintf(out, static_cast<std::size_t>(size), "skins\\textures\\podium\\%s.tga", kPodiumReferences[part & 3]);
}

// A driver's three helmet textures: "skins\textures\helmets\<driver><i>.tga".
inline void HelmetTexture(char* out, int size, int id, int i) {
  std::snprintf(out, static_cast<std::size_t>(size), "skins\\textures\\helmets\\%s%d.tga", DriverName(id), i + 1);
}

// The driver's arms: "arm1", "arm2", "hand1", "hand2" in the team's folder.
inline constexpr const char* kArmTextures[4] = {"arm1", "arm2", "hand1", "hand2"};
inline void ArmTexture(char* out, int size, int slot, int i) {
  std::snprintf(out, static_cast<std::size_t>(size), "skins\\textures\\%s\\%s.tga", TeamFolder(slot),
                kArmTextures[i & 3]);
}
// The team's steering-wheel model: "sw<team>".
inline void SteeringWheelModel(char* out, int size, int slot) {
  std::snprintf(out, static_cast<std::size_t>(size), "sw%s", TeamFolder(slot));
}

// The crowd flags: "skins\textures\flags\flag<i>.tga", i = 1-8.
inline void FlagTexture(char* out, int size, int i) {
  std::snprintf(out, static_cast<std::size_t>(size), "skins\\textures\\flags\\flag%d.tga", i);
}

}  // namespace sko_Names
