/*
 * Turns rig data into the game's file forms: binary meshes, keyframes and skin weights written
 * field by field in host byte order, and CRLF text for the model, the animation definition, the
 * animation set and text weights. Each writer checks its input with Require and throws
 * std::invalid_argument at the first breach; mesh and keyframe writers check before writing any
 * byte. Numbers in text all pass through FileNumber, and ReadBack gives the value the game gets
 * back from that text, so callers can work with the rounded figure.
 */
#include "tools/rig/RigWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "core/maths/Quaternion.h"

namespace rig {

namespace {

// Accumulates output bytes; Take hands over the buffer, so call it once, at the end.
class Bytes {
 public:
  void I32(std::int32_t v) { Raw(&v, 4); }
  void F32(float v) { Raw(&v, 4); }
  void Zeros(int n) { out_.insert(out_.end(), static_cast<std::size_t>(n), 0); }
  void Raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

void Require(bool ok, const std::string& what) {
  if (!ok) throw std::invalid_argument(what);
}

// A word is 1 to 31 characters with no space, tab or line break and not starting with '/', so each
// name reads back as a single token of a text line.
void CheckWord(const std::string& word, const char* what) {
  Require(!word.empty() && word.size() < 32 && word.find_first_of(" \t\r\n") == std::string::npos &&
              word[0] != '/',
          std::string(what) + " \"" + word + "\" is not a word of 1 to 31 characters");
}

}  // namespace

std::vector<std::uint8_t> MeshFileBytes(const Mesh& mesh) {
  const auto P = static_cast<std::int32_t>(mesh.positions.size());
  const auto N = static_cast<std::int32_t>(mesh.normals.size());
  const auto V = static_cast<std::int32_t>(mesh.vertices.size());
  Require(mesh.textures.size() <= 9, "a mesh names at most nine textures");
  // Without storedOrder the first two vertex slots are checked in swapped order; the slots
  // themselves are written as they stand.
  static constexpr int kSwapped[5] = {1, 0, 2, 3, 4};
  for (const MeshPolygon& p : mesh.polygons) {
    Require(p.count >= 1 && p.count <= 5, "a polygon has 1 to 5 vertices");
    Require(p.texture >= -1 && p.texture < static_cast<std::int32_t>(mesh.textures.size()),
            "a polygon's texture index is outside the names");
    for (int k = 0; k < p.count; ++k) {
      const std::int32_t v = p.vertices[static_cast<std::size_t>(mesh.storedOrder ? k : kSwapped[k])];
      Require(v >= 0 && v < V, "a polygon's vertex index is outside the vertices");
    }
  }
  for (const MeshVertex& v : mesh.vertices) Require(v.position >= 0 && v.position < P, "a vertex's position");
  for (const MeshPosition& p : mesh.positions) Require(p.normal >= 0 && p.normal < N, "a position's normal");

  Bytes b;
  // Header: the constant 3, the stored-order flag as 0 or 1, then the position count; each
  // position record is 32 bytes: x, y, z, 1.0, the normal index and 12 zero bytes.
  b.I32(3);
  b.I32(mesh.storedOrder ? 1 : 0);
  b.I32(P);
  for (const MeshPosition& p : mesh.positions) {
    b.F32(p.x);
    b.F32(p.y);
    b.F32(p.z);
    b.F32(1.0f);
    b.I32(p.normal);
    b.Zeros(12);
  }
  b.I32(N);
  // Each normal is 16 bytes: x, y, z and four zero bytes.
  for (const MeshNormal& n : mesh.normals) {
    b.F32(n.x);
    b.F32(n.y);
    b.F32(n.z);
    b.Zeros(4);
  }
  b.I32(V);
  // Each vertex is 16 bytes: position index, four zero bytes, u, v.
  for (const MeshVertex& v : mesh.vertices) {
    b.I32(v.position);
    b.Zeros(4);
    b.F32(v.u);
    b.F32(v.v);
  }
  b.I32(static_cast<std::int32_t>(mesh.polygons.size()));
  // Each polygon is 64 bytes: 16 zero bytes, the count, all five vertex slots whatever the count,
  // 20 zero bytes and the texture index (-1 allowed).
  for (const MeshPolygon& p : mesh.polygons) {
    b.Zeros(16);
    b.I32(p.count);
    for (std::int32_t v : p.vertices) b.I32(v);
    b.Zeros(20);
    b.I32(p.texture);
  }
  b.I32(static_cast<std::int32_t>(mesh.textures.size()));
  // Names go in zero-padded 20-byte fields, so a 19-character name still ends in a zero byte.
  for (const std::string& name : mesh.textures) {
    Require(!name.empty() && name.size() < 20, "a texture name has 1 to 19 characters");
    char field[20] = {};
    std::memcpy(field, name.data(), name.size());
    b.Raw(field, sizeof field);
  }
  return b.Take();
}

// Four decimals: 1.23456 gives "1.2346", and -0.00004 gives "-0.0000", written as "0.0000".
std::string FileNumber(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
  // "-0.0000" reads as 0 all the same; keep the text plain.
  if (std::strcmp(text, "-0.0000") == 0) return "0.0000";
  return text;
}

// The value as the game parses it from the text, e.g. 0.123456 reads back as 0.1235.
float ReadBack(float value) { return std::strtof(FileNumber(value).c_str(), nullptr); }

// Each node becomes a block: keyword and name, PARENT, MESH and SKIN only when set, the GEO line,
// END; one more END closes the character. The parent must be a word too, so a root names one such
// as "NULL".
std::string ModelFileText(const std::string& character, const std::vector<Node>& nodes) {
  CheckWord(character, "the character name");
  std::string out = "CHARACTER " + character + "\r\n";
  for (const Node& n : nodes) {
    CheckWord(n.keyword, "a node keyword");
    CheckWord(n.name, "a node name");
    CheckWord(n.parent, "a parent name");
    out += n.keyword + " " + n.name + "\r\n";
    out += "PARENT " + n.parent + "\r\n";
    if (!n.mesh.empty()) {
      CheckWord(n.mesh, "a mesh name");
      out += "MESH " + n.mesh + "\r\n";
    }
    if (!n.skin.empty()) {
      CheckWord(n.skin, "a skin name");
      out += "SKIN " + n.skin + "\r\n";
    }
    out += "GEO YAW " + FileNumber(n.yaw) + " PITCH " + FileNumber(n.pitch) + " ROLL " + FileNumber(n.roll) +
           " TRANSX " + FileNumber(n.transX) + " TRANSY " + FileNumber(n.transY) + " TRANSZ " +
           FileNumber(n.transZ) + "\r\n";
    out += "END\r\n";
  }
  out += "END\r\n";
  return out;
}

// Only the keywords, one line per node in the nodes' order.
std::string AnimationDefText(const std::string& name, const std::vector<Node>& nodes) {
  CheckWord(name, "the definition name");
  std::string out = "MODELDEFINITION " + name + "\r\n";
  for (const Node& n : nodes) {
    CheckWord(n.keyword, "a node keyword");
    out += n.keyword + "\r\n";
  }
  out += "END\r\n";
  return out;
}

std::string AnimationSetText(const std::vector<SetEntry>& entries) {
  std::string out;
  for (const SetEntry& e : entries) {
    CheckWord(e.name, "an animation name");
    // A rate of zero or below is refused; NaN fails the test too.
    Require(e.rateNumber > 0.0f, "an animation's rate is positive");
    out += e.name + " " + FileNumber(e.rateNumber) + "\r\n";
  }
  return out;
}

// A frame count, then per frame and node 44 bytes: translation, rotation w, x, y, z, and the
// difference to the same node's next-frame rotation; the last frame's difference stays all zero.
std::vector<std::uint8_t> KeyframeFileBytes(const std::vector<std::vector<Key>>& frames) {
  Require(!frames.empty(), "an animation has at least one frame");
  const std::size_t nodes = frames[0].size();
  for (const auto& f : frames) Require(f.size() == nodes && nodes > 0, "every frame has a record for every node");
  Bytes b;
  b.I32(static_cast<std::int32_t>(frames.size()));
  for (std::size_t i = 0; i < frames.size(); ++i) {
    for (std::size_t k = 0; k < nodes; ++k) {
      const Key& key = frames[i][k];
      Quaternion q{key.rotation[0], key.rotation[1], key.rotation[2], key.rotation[3]};
      Quaternion delta{0.0f, 0.0f, 0.0f, 0.0f};
      if (i + 1 < frames.size()) {
        const Key& next = frames[i + 1][k];
        const Quaternion q2{next.rotation[0], next.rotation[1], next.rotation[2], next.rotation[3]};
        // Along the shorter arc: q is negated when -q lies nearer the next rotation.
        Quaternion::Difference(delta, q, q2);
      }
      for (float t : key.translation) b.F32(t);
      b.F32(q.w);
      b.F32(q.x);
      b.F32(q.y);
      b.F32(q.z);
      b.F32(delta.w);
      b.F32(delta.x);
      b.F32(delta.y);
      b.F32(delta.z);
    }
  }
  return b.Take();
}

// A 24-byte header of six ints, the entry count first, then 48 bytes per entry.
std::vector<std::uint8_t> SkinBinaryBytes(const SkinWeights& w) {
  Bytes b;
  b.I32(static_cast<std::int32_t>(w.entries.size()));
  b.I32(w.value1);
  b.I32(w.first);
  b.I32(w.value3);
  b.I32(w.value4);
  b.I32(w.sixth);
  for (const SkinEntry& e : w.entries) {
    b.I32(e.vertex);
    b.F32(e.weight);
    b.Zeros(40);  // room for the position and normal, filled by the game
  }
  return b.Take();
}

// The same six header values on one line, then one "vertex weight" line per entry, weights at four
// decimals.
std::string SkinText(const SkinWeights& w) {
  char line[128];
  std::snprintf(line, sizeof line, "%d %d %d %d %d %d\r\n", static_cast<int>(w.entries.size()), w.value1, w.first,
                w.value3, w.value4, w.sixth);
  std::string out = line;
  for (const SkinEntry& e : w.entries) out += std::to_string(e.vertex) + " " + FileNumber(e.weight) + "\r\n";
  return out;
}

}  // namespace rig
