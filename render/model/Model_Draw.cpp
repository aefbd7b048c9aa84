// Drawing of models through the render queue: every node mesh with its node matrix and
// the model library's light matrices under the object-and-lights program (kind 1), and
// the skin mesh, whose vertices are already in model space.
#include "render/model/Model.h"
#include "render/model/SkinNode.h"
#include "render/queue/gfx_RenderQueue.h"

namespace {

// Program kind passed with every draw in this file, together with the model library's two light
// matrices.
constexpr int kLitProgram = 1;

// Pass 1 maps to variant 1 and every other pass to variant 0; only Model_UpdateAndDraw skips this
// and passes 1 itself.
int Variant(int pass) { return pass == 1 ? 1 : 0; }

// Negates the rotation rows when asked, uploads the matrix with the light matrices, then draws the
// node's mesh; callers must have checked that the mesh is non-null.
void DrawNode(const ModelNode* n, const Matrix44& matrix, bool negated, int variant) {
  Matrix44 m;
  if (negated)
    Model_NegateRotation(m, matrix);
  else
    m = matrix;
  gfx_RenderQueue::SetTransformAndLights(m, g_ModelLightDirections, g_ModelLightColours, kLitProgram, variant);
  n->holder->mesh->Draw();
}

}  // namespace

void Model_Draw(ModelInfo* info, int pass) {
  if (!info || pass == 2) return;
  // Negation is decided once for the whole model: a skin mesh on the model negates every node's
  // rotation.
  for (const ModelNode* n = info->root; n; n = n->next) {
    if (n->holder->mesh) DrawNode(n, n->world, info->skinMesh != nullptr, Variant(pass));
  }
}

void Model_DrawSkin(ModelInfo* info, int pass) {
  if (!info || pass == 2 || !info->skinMesh) return;
  gfx_RenderQueue::SetLights(g_ModelLightDirections, g_ModelLightColours, kLitProgram, Variant(pass));
  info->skinMesh->Draw();
}

void Model_DrawInstance(ModelInfo* info, int pass) {
  if (!info || pass == 2) return;
  // Here negation is decided per node: only nodes holding a skin record are negated.
  for (const ModelNode* n = info->root; n; n = n->next) {
    if (n->holder->mesh) DrawNode(n, n->world, n->holder->skin != nullptr, Variant(pass));
  }
}

void Model_DrawTransformed(ModelInfo* info, const Matrix44& world, const Matrix44& parent, int pass) {
  if (!info || pass == 2) return;
  for (const ModelNode* n = info->root; n; n = n->next) {
    if (!n->holder->mesh) continue;
    Matrix44 m;
    // Row vectors, so the node's world matrix applies first, then parent, then world.
    Model_MulMatrix(m, n->world, parent);
    Model_MulMatrix(m, m, world);
    DrawNode(n, m, n->holder->skin != nullptr, Variant(pass));
  }
}

void Model_UpdateAndDraw(ModelInfo* info, int pass, float a, float b, float x) {
  if (!info) return;
  // Updates first so the world matrices are current; unlike the other draws, pass 2 is not refused
  // and the variant is always 1.
  Model_Update(info);
  for (const ModelNode* n = info->root; n; n = n->next) {
    if (n->holder->mesh) DrawNode(n, n->world, info->skinMesh != nullptr, 1);
  }
  for (const ModelNode* n = info->root; n; n = n->next) {
    if (n->holder->mesh) n->holder->mesh->DrawEffect(n->world, a, b, x);
  }
}
