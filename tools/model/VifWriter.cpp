/*
 * Serialises LOD mesh files. CompilePart and CompileSection turn geometry into model lists with
 * fixed options. VifFileBytes lays out the sections and each level's parts as little-endian words,
 * with every packet behind a 16-byte header so it begins on a quadword boundary. Every packet
 * passes through PutPacket, which refuses anything that is not a non-empty whole number of
 * quadwords.
 */
#include "tools/model/VifWriter.h"

#include <stdexcept>

namespace model {

namespace {

// Appends the word low byte first.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutPacket(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& packet) {
  // Empty packets are refused as well as partial quadwords, so every size word written before a
  // packet is a non-zero multiple of 16.
  if (packet.empty() || packet.size() % 16 != 0) throw std::invalid_argument(".vif: a packet of whole quadwords");
  out.insert(out.end(), packet.begin(), packet.end());
}

void PutPart(std::vector<std::uint8_t>& out, const VifPart& part) {
  const std::size_t start = out.size();
  Put32(out, static_cast<std::uint32_t>(part.packet.size()));
  Put32(out, static_cast<std::uint32_t>(part.textures.size()));
  for (const std::string& name : part.textures) {
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
  }
  while ((out.size() - start) % 16 != 0) out.push_back(0);
  PutPacket(out, part.packet);
}

}  // namespace

VifPart CompilePart(const Geometry& geometry) {
  ListOptions o;
  o.stageMode = kStageNoColours;
  o.normals = true;
  o.managed = true;
  return VifPart{geometry.textures, CompileList(geometry, o)};
}

std::vector<std::uint8_t> CompileSection(const Geometry& geometry) {
  if (!geometry.textures.empty()) throw std::invalid_argument(".vif: a section has no textures");
  ListOptions o;
  o.stageMode = kStageNoTextureCoordinates;
  o.normals = false;
  o.managed = false;
  return CompileList(geometry, o);
}

std::vector<std::uint8_t> VifFileBytes(const VifFile& file) {
  std::vector<std::uint8_t> out;
  Put32(out, static_cast<std::uint32_t>(file.version));
  Put32(out, static_cast<std::uint32_t>(file.levels.size()));
  // Version 4 writes no section count: both remaining header words stay zero, and the single
  // section follows.
  if (file.version == 4) {
    if (file.sections.size() != 1) throw std::invalid_argument(".vif version 4: exactly one section");
    Put32(out, 0);
    Put32(out, 0);
  } else {
    Put32(out, static_cast<std::uint32_t>(file.sections.size()));
    Put32(out, 0);
  }
  for (const std::vector<std::uint8_t>& section : file.sections) {
    Put32(out, static_cast<std::uint32_t>(section.size()));
    for (int i = 0; i < 3; ++i) Put32(out, 0);
    PutPacket(out, section);
  }
  for (const VifLevel& level : file.levels) {
    if (file.version == 5) {
      Put32(out, static_cast<std::uint32_t>(level.parts.size()));
      for (int i = 0; i < 3; ++i) Put32(out, 0);
    } else if (level.parts.size() != 1) {
      throw std::invalid_argument(".vif: one part per level in a version other than 5");
    }
    for (const VifPart& part : level.parts) PutPart(out, part);
  }
  return out;
}

}  // namespace model
