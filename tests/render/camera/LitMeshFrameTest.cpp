// Lighting end to end: a simple mesh read from the disc, drawn by its renderable through
// the lit program kind with two directional lights and an ambient colour, rendered by
// the camera manager into a golden frame. Each face of the cube takes its own shade
// from its normal.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/maths/Matrix44.h"
#include "platform/machine/Machine.h"
#include "render/camera/cam_Rover.h"
#include "render/device/Renderer.h"
#include "render/mesh/gfx_SimpleMesh.h"
#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_Scene.h"
#include "tests/render/camera/CameraTestMachine.h"
#include "tests/render/camera/FreeCameraFrame.h"
#include "tools/mesh/MeshWriter.h"
#include "tools/texture/TextureWriter.h"

namespace {

// A cube of side 4 standing on y = 0, turned 30 degrees about the vertical, flat
// shaded: each face's two triangles carry the face's normal. Positions are written in
// the model data's convention (negated), as the scene's other meshes are.
mesh::Mesh Cube() {
  const float c = 0.8660254f, s = 0.5f;  // cos and sin of 30 degrees
  auto turn = [c, s](float x, float y, float z) { return std::array<float, 3>{c * x + s * z, y, c * z - s * x}; };
  struct Face {
    std::array<float, 3> normal;
    std::array<std::array<float, 3>, 4> corners;
  };
  const Face faces[] = {
      {{0, 1, 0}, {{{-2, 4, -2}, {2, 4, -2}, {2, 4, 2}, {-2, 4, 2}}}},
      {{0, -1, 0}, {{{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {2, 0, -2}}}},
      {{0, 0, -1}, {{{-2, 0, -2}, {2, 0, -2}, {2, 4, -2}, {-2, 4, -2}}}},
      {{0, 0, 1}, {{{-2, 0, 2}, {-2, 4, 2}, {2, 4, 2}, {2, 0, 2}}}},
      {{-1, 0, 0}, {{{-2, 0, -2}, {-2, 4, -2}, {-2, 4, 2}, {-2, 0, 2}}}},
      {{1, 0, 0}, {{{2, 0, -2}, {2, 0, 2}, {2, 4, 2}, {2, 4, -2}}}},
  };
  mesh::Mesh cube{0, {}};
  for (const Face& f : faces) {
    const std::array<float, 3> n = turn(f.normal[0], f.normal[1], f.normal[2]);
    auto vertex = [&](int corner, float u, float v) {
      const std::array<float, 3> p = turn(f.corners[corner][0], f.corners[corner][1], f.corners[corner][2]);
      return mesh::Vertex{-p[0], -p[1], -p[2], 128, 128, 128, 128, u, v, n[0], n[1], n[2]};
    };
    cube.triangles.push_back({{vertex(0, 0, 0), vertex(1, 1, 0), vertex(2, 1, 1)}});
    cube.triangles.push_back({{vertex(0, 0, 0), vertex(2, 1, 1), vertex(3, 0, 1)}});
  }
  return cube;
}

// The mesh with its lights: a warm light from above and in front on the left, a blue
// light from the right, a dim ambient colour.
class LitCube : public scn_Renderable {
 public:
  LitCube() : scn_Renderable(LAYER_LANDSCAPE), m_Mesh("props\\cube.msh", "props\\tex") {
    // Rows 0-2: x, y and z of the four lights' directions; row 3: the ambient colour.
    m_Directions = Matrix44{{{-0.3f, 1.0f, 0.0f, 0.0f}, {0.8f, 0.0f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.0f, 0.0f},
                             {0.12f, 0.12f, 0.16f, 0.0f}}};
    // Row i: the colour of light i.
    m_Colours = Matrix44{{{1.0f, 0.8f, 0.55f, 0.0f}, {0.2f, 0.35f, 0.9f, 0.0f}, {0, 0, 0, 0}, {0, 0, 0, 0}}};
  }
  void Draw() override { m_Mesh.Draw(Matrix44::kIdentity, m_Directions, m_Colours); }
  const gfx_SimpleMesh& Mesh() const { return m_Mesh; }

 private:
  gfx_SimpleMesh m_Mesh;
  Matrix44 m_Directions;
  Matrix44 m_Colours;
};

TEST(CameraFrames, ALitSimpleMeshThroughTheLitProgram) {
  iso::Tree disc;
  texture::AddDump(disc, "props\\tex\\white", texture::Solid(16, 16, 0x80ffffff));
  disc.AddFile("props\\cube.msh", mesh::MeshFileBytes({"white.tga"}, {Cube()}));
  const host::RunResult r = RunCameraMachine(
      [] {
        ASSERT_EQ(Renderer::Get()->Init(), 1);
        LitCube cube;
        ASSERT_EQ(cube.Mesh().Count(), 1);
        ASSERT_NE(cube.Mesh().GetTexture(0).texture, nullptr);
        auto* camera = new cam_Rover(Vec3{0, 6, -12}, 0.0f, 0.3f, 0.0f, 0.5f, 500.0f, 0.4636476f);
        cam_Manager::Get()->Add(camera);
        cam_Manager::Get()->Select(camera);
        for (int i = 0; i < 2; ++i) CameraFrame();
        host::ConsumeTime(2 * host::kFieldNs);
        cam_Manager::Get()->Remove(camera);
        delete camera;
      },
      &disc);
  ASSERT_EQ(r.status, 0) << r.text;
  ExpectGolden(host::display::CurrentPicture(), "lit_cube.png");
}

}  // namespace
