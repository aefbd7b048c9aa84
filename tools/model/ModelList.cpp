#include "tools/model/ModelList.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "render/queue/gfx_HwCodes.h"

namespace model {

namespace {

constexpr std::uint32_t kTextureReferenceMark = 0x87654321;
constexpr std::uint32_t kRegisterBlockImmediate = 0xC032;
constexpr std::uint32_t kVifStcycl44 = 0x01000404;
constexpr std::uint32_t kVifStcycl14 = 0x01000104;
constexpr std::uint32_t kVifStcycl13 = 0x01000103;
constexpr std::uint32_t kVifStmask = 0x20000000;
constexpr std::uint32_t kVifMscalRegisterBlockTex1 = 0x14000002;  // program 2
constexpr std::uint32_t kVifMscalModelBatch = 0x14000004;          // program 4
// Masked texture coordinates: x and y from the data, z from the row register (1.0),
// w from the column register (0).
constexpr std::uint32_t kTextureCoordinateMask = 0x90;
constexpr std::uint32_t kFlg = 0x8000, kUsn = 0x4000;
constexpr std::uint32_t kPrimTriangles = 3, kPrimGouraud = 0x08, kPrimTextured = 0x10, kPrimBlended = 0x40;
constexpr std::uint32_t kRegsStRgbaqXyzf2 = 0x412;

std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

std::uint32_t Unpack(std::uint32_t cmd, std::uint32_t num, std::uint32_t immediate) {
  return cmd << 24 | (num & 0xff) << 16 | immediate;
}

class Writer {
 public:
  explicit Writer(const ListOptions& o) : m_Options(o) {}

  // The register block selecting the texture the reference word names (an index into
  // the list's textures, or -1 for the render device's default image).
  void RegisterBlock(std::int32_t reference) {
    std::vector<std::uint32_t> w;
    w.push_back(Unpack(0x6c, 5, kRegisterBlockImmediate));
    const std::uint64_t gif = gfx::GifTag(4, true, false, 0, 1);
    w.insert(w.end(), {static_cast<std::uint32_t>(gif), static_cast<std::uint32_t>(gif >> 32),
                       static_cast<std::uint32_t>(gfx::kGifRegsAd), 0});
    w.insert(w.end(), {m_Options.tex1Entry, 0, 0, 0});                                    // TEX1 (K entry)
    w.insert(w.end(), {static_cast<std::uint32_t>(reference), kTextureReferenceMark, 0, 0});  // TEX0 ...
    w.insert(w.end(), {0, 0, 0, 0, 0, 0, 0, 0});                                          // MIPTBP1, MIPTBP2
    w.push_back(kVifMscalRegisterBlockTex1);
    Tag(gfx::kDmaCnt, kVifStcycl44, w);
  }

  // Triangles of one texture (or untextured ones), in batches.
  void Triangles(const std::vector<const Triangle*>& triangles, bool textured) {
    const int perBatch = (m_Options.normals ? kLitBatchVertices : kUnlitBatchVertices) / 3;
    for (std::size_t first = 0; first < triangles.size(); first += static_cast<std::size_t>(perBatch)) {
      const std::size_t count = std::min(triangles.size() - first, static_cast<std::size_t>(perBatch));
      std::vector<const Vertex*> v;
      for (std::size_t t = first; t < first + count; ++t)
        for (const Vertex& vertex : triangles[t]->v) v.push_back(&vertex);
      Batch(v, textured);
    }
  }

  void End(std::uint32_t id) { Tag(id, 0, {}); }

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out(m_Words.size() * 4);
    std::memcpy(out.data(), m_Words.data(), out.size());
    return out;
  }

 private:
  void Batch(const std::vector<const Vertex*>& v, bool textured) {
    const std::uint32_t n = static_cast<std::uint32_t>(v.size());
    const std::uint32_t prim = kPrimTriangles | kPrimGouraud | kPrimBlended | (textured ? kPrimTextured : 0);
    std::vector<std::uint32_t> w;
    w.push_back(Unpack(0x6c, 1, kFlg | 0));
    const std::uint64_t gif = gfx::GifTag(n, true, true, prim, 3);
    w.insert(w.end(), {static_cast<std::uint32_t>(gif), static_cast<std::uint32_t>(gif >> 32), kRegsStRgbaqXyzf2,
                       prim & 0xff});
    const auto colours = [&w, &v, n] {
      w.push_back(Unpack(0x6e, n, kFlg | kUsn | 2));
      for (const Vertex* p : v)
        w.push_back(static_cast<std::uint32_t>(p->r) | static_cast<std::uint32_t>(p->g) << 8 |
                    static_cast<std::uint32_t>(p->b) << 16 | static_cast<std::uint32_t>(p->a) << 24);
    };
    if (m_Options.stageMode != kStageNoColours) colours();
    if (m_Options.stageMode != kStageNoTextureCoordinates) {
      w.push_back(kVifStmask);
      w.push_back(kTextureCoordinateMask);
      w.push_back(Unpack(0x74, n, kFlg | 3));
      for (const Vertex* p : v) w.insert(w.end(), {Bits(p->u), Bits(p->v)});
    }
    w.push_back(Unpack(0x68, n, kFlg | 1));
    for (const Vertex* p : v) w.insert(w.end(), {Bits(p->x), Bits(p->y), Bits(p->z)});
    if (m_Options.normals) {
      w.push_back(Unpack(0x68, n, kFlg | 4));
      // Normals go in negated, already in the vertex units' convention: the binding
      // negates the positions but takes the normals as they stand. mend: they were
      // written as the model has them, so every lit list was lit from behind: faces
      // turned to the sun got only the ambient light (cars near black under a high sun)
      // and faces turned away from it the full light.
      for (const Vertex* p : v) w.insert(w.end(), {Bits(-p->nx), Bits(-p->ny), Bits(-p->nz)});
    }
    // Without a colour stream the colour slots are still filled, after the last stream,
    // where the binding steps over them: the programs keep the slot's alpha (lit) or
    // its colour (reflections).
    if (m_Options.stageMode == kStageNoColours) colours();
    w.push_back(kVifMscalModelBatch);
    Tag(gfx::kDmaCnt, m_Options.normals ? kVifStcycl14 : kVifStcycl13, w);
  }

  // A tag whose first VIF word is vif0 and whose second is words[0]; the rest of words
  // follows as its data, padded with NOPs to whole quadwords.
  void Tag(std::uint32_t id, std::uint32_t vif0, const std::vector<std::uint32_t>& words) {
    const std::size_t data = words.empty() ? 0 : words.size() - 1;
    const std::size_t padded = (data + 3) / 4 * 4;
    const std::uint64_t tag = gfx::DmaTag(id, static_cast<std::uint32_t>(padded / 4), 0);
    m_Words.insert(m_Words.end(), {static_cast<std::uint32_t>(tag), static_cast<std::uint32_t>(tag >> 32), vif0,
                                   words.empty() ? 0u : words.front()});
    if (data) m_Words.insert(m_Words.end(), words.begin() + 1, words.end());
    m_Words.resize(m_Words.size() + (padded - data), 0);
  }

  ListOptions m_Options;
  std::vector<std::uint32_t> m_Words;
};

}  // namespace

std::vector<std::uint8_t> CompileList(const Geometry& geometry, const ListOptions& options) {
  if (options.stageMode < kStageAll || options.stageMode > kStageNoTextureCoordinates)
    throw std::invalid_argument("model list: stage mode outside 0-2");
  if (options.tex1Entry > 264) throw std::invalid_argument("model list: TEX1 entry outside 0-264");
  const int textures = static_cast<int>(geometry.textures.size());
  if (!options.references.empty() && static_cast<int>(options.references.size()) != textures)
    throw std::invalid_argument("model list: the references do not give one index per texture");
  std::vector<std::vector<const Triangle*>> byTexture(static_cast<std::size_t>(textures));
  std::vector<const Triangle*> untextured, defaultImage;
  for (const Triangle& t : geometry.triangles) {
    if (t.texture == -1) {
      untextured.push_back(&t);
    } else if (t.texture == kDefaultImage) {
      defaultImage.push_back(&t);
    } else if (t.texture >= 0 && t.texture < textures) {
      byTexture[static_cast<std::size_t>(t.texture)].push_back(&t);
    } else {
      throw std::invalid_argument("model list: a triangle's texture index is outside the textures");
    }
  }
  if (!defaultImage.empty() && options.stageMode == kStageNoTextureCoordinates)
    throw std::invalid_argument("model list: the default image's triangles need texture coordinates");
  if (!defaultImage.empty() && options.managed && textures == 1)
    throw std::invalid_argument("model list: the default image's triangles need a sub-list after the first");
  Writer w(options);
  // The default image's triangles close the last texture's sub-list (never the first
  // one, which the chrome passes redraw with their own textures).
  const auto defaultImageTriangles = [&] {
    if (defaultImage.empty()) return;
    w.RegisterBlock(-1);
    w.Triangles(defaultImage, true);
  };
  if (textures == 0) {
    w.Triangles(untextured, false);
    defaultImageTriangles();
  } else {
    for (int j = 0; j < textures; ++j) {
      w.RegisterBlock(options.references.empty() ? j : options.references[static_cast<std::size_t>(j)]);
      w.Triangles(byTexture[static_cast<std::size_t>(j)], true);
      if (j == 0) w.Triangles(untextured, false);
      if (j == textures - 1) defaultImageTriangles();
      if (options.managed) w.End(gfx::kDmaRet);
    }
  }
  // A managed list ends in the closing sub-list (or, without textures, closes its one
  // sub-list); an unmanaged one in END.
  w.End(options.managed || options.endWithRet ? gfx::kDmaRet : gfx::kDmaEnd);
  return w.Bytes();
}

std::array<std::array<float, 3>, 2> Bounds(const Geometry& geometry) {
  if (geometry.triangles.empty()) throw std::invalid_argument("model list: no triangles");
  std::array<std::array<float, 3>, 2> b{};
  b[0] = {geometry.triangles[0].v[0].x, geometry.triangles[0].v[0].y, geometry.triangles[0].v[0].z};
  b[1] = b[0];
  for (const Triangle& t : geometry.triangles) {
    for (const Vertex& v : t.v) {
      const float p[3] = {v.x, v.y, v.z};
      for (int k = 0; k < 3; ++k) {
        b[0][static_cast<std::size_t>(k)] = std::min(b[0][static_cast<std::size_t>(k)], p[k]);
        b[1][static_cast<std::size_t>(k)] = std::max(b[1][static_cast<std::size_t>(k)], p[k]);
      }
    }
  }
  return b;
}

}  // namespace model
