// The model library: articulated models read from "skins\<model>\model.mod", a tree of
// nodes with local transforms, rigid node meshes, one optional skin mesh over the whole
// model and an optional animation set. The trackside world loads, animates and draws
// its figures through these functions.
//
// "model.mod" is a text of words read by the token reader (keywords without regard to
// case; lines end in CR LF):
//   CHARACTER <name>                  the model (must come first)
//   <ROOTNULL|NULL|GENERIC|other> <node name>   a node, then its entries up to END:
//     PARENT <node name|NULL>         links the node into the tree (a node without one
//                                     is not part of the model)
//     MESH <mesh name|NULL>           the node's rigid mesh "skins\<model>\<name>.bin"
//     SKIN <mesh name|NULL>           the model's skin mesh (the first one named) and this
//                                     node's skin weights (SkinNode.h)
//     GEO YAW y PITCH p ROLL r TRANSX x TRANSY y TRANSZ z   (degrees; file units)
//   END
// The local rotation of GEO is Rz(-roll) Ry(-yaw) Rx(pitch) in the column-vector form
// and its translation (-x s, y s, z s), s being g_ModelLoadScale.
//
// Node matrices are Matrix44s acting on row vectors: world = local x parent world. The
// model library keeps the sign convention of its packets: vertices reach the VU1 as
// negated model positions.
#pragma once

#include "core/maths/Matrix34.h"
#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"
#include "render/mesh/CMesh.h"

class io_Stream;
class tok_Reader;
struct AnimState;

struct alignas(16) ModelNode {
  static constexpr int kNameSize = 32;
  enum Flags : u32 { kFlagRebuildLocal = 1, kFlagRecomputeWorld = 2 };

  Matrix44 world;          // the node's matrix in model space
  Matrix44 local;
  Vec3 translation;        // local translation
  MeshHolder* holder;      // points at holderStore
  ModelNode* next;         // list order
  ModelNode* parent;
  ModelNode* child;        // first child
  ModelNode* sibling;      // next sibling
  s32 index;               // position among the file's node keywords, from 0
  float yaw, pitch, roll;  // radians, used when kFlagRebuildLocal is set
  u32 flags;
  char name[kNameSize];
  MeshHolder holderStore;
};

struct ModelInfo {
  static constexpr int kNameSize = 32;
  static constexpr int kSideRecordBytes = 40;

  ModelNode* root;     // head of the node list
  s32 lastUpdate;      // Sys_FrameMilliseconds of the last update
  s32 attached;        // set by users that hang the root under another model's node
  s32 word3;           // 3
  s32 hasSkin;         // a SKIN entry was seen
  char name[kNameSize];
  s32 kind;            // 1 after CHARACTER
  AnimState* anim;     // or null
  CMesh* skinMesh;     // or null
  u8* sideRecord;      // 40 zeroed bytes, freed with the model
};

// The geometry scale of "GEO" translations, kept until changed: the float with bits
// 0x3DCCCCCF (about 0.1) at start.
extern float g_ModelLoadScale;
// The model library's two light matrices (light directions, light colours) that every
// lit draw of a model uploads; the trackside world fills them from the scene lighting.
extern Matrix44 g_ModelLightDirections;
extern Matrix44 g_ModelLightColours;

// ---- Matrices --------------------------------------------------------------------------

// Row i of out = column i of R with w 0; row 3 = (t, 1).
void Model_TransformToMatrix(Matrix44& out, const Matrix34& in);
void Model_MatrixToTransform(Matrix34& out, const Matrix44& in);
void Model_CopyMatrix(Matrix44& out, const Matrix44& in);
// out = a x b (row vectors: a applies first).
void Model_MulMatrix(Matrix44& out, const Matrix44& a, const Matrix44& b);
void Model_CopyMatrixVu0(Matrix44& out, const Matrix44& in);
// out = in with x, y and z of rows 0-2 negated.
void Model_NegateRotation(Matrix44& out, const Matrix44& in);

// ---- Loading ---------------------------------------------------------------------------

// Loads "skins\<name>\model.mod" (reserved is not used); meshesOn lets MESH entries load
// meshes; a non-empty animationSet loads that set (Animation.h). The new model, or null
// when the description is missing or makes no model. The description stays open in the
// stream cache until Model_CloseDescription.
ModelInfo* Model_Load(const char* name, const char* animationSet, int reserved, int meshesOn);
// The description's parse on an open reader (Model_Load after opening it).
ModelInfo* Model_ParseDescription(tok_Reader* reader, const char* name, const char* animationSet);
void Model_Destroy(ModelInfo* info);
// The first node in list order with that name (without regard to case), or null.
ModelNode* Model_FindNode(ModelInfo* info, const char* name);
// A zeroed node with identity matrices and its holder in place.
ModelNode* Model_NewNode();
// Frees a node and its holder's mesh share and skin record.
void Model_FreeNode(ModelNode* node);

// Parser steps (each reads from the reader). 1 on success.
int Model_ParseLinkParent(tok_Reader* reader, ModelInfo* info, ModelNode* node);
int Model_ParseMesh(tok_Reader* reader, const char* model, ModelNode* node);
int Model_ParseSkin(tok_Reader* reader, ModelInfo* info, const char* model, ModelNode* node);
int Model_ParseGeometry(tok_Reader* reader, ModelNode* node);
int Model_CheckBaseModel(const ModelInfo* info);

// ---- Updating and drawing -------------------------------------------------------------

// Evaluates the animation into the nodes and recomputes every world matrix below the
// root (local x parent world).
void Model_Update(ModelInfo* info);
int Model_UpdateAll(ModelInfo* info);
// Deforms the model's skin mesh for the current node matrices (SkinNode.h); 1.
int Model_UpdateSkin(ModelInfo* info);
// Draws with program kind 1 and the model library's light matrices. Pass 2 draws
// nothing; pass 1 selects variant 1, any other variant 0.
void Model_Draw(ModelInfo* info, int pass);
void Model_DrawSkin(ModelInfo* info, int pass);
void Model_DrawInstance(ModelInfo* info, int pass);
void Model_DrawTransformed(ModelInfo* info, const Matrix44& world, const Matrix44& parent, int pass);
void Model_UpdateAndDraw(ModelInfo* info, int pass, float a, float b, float x);

// ---- Stream cache ----------------------------------------------------------------------

// The description reader of the model: the cached one rewound (with every kept stream
// back at its start) when name is the cached model, else a newly opened one.
tok_Reader* Model_OpenDescription(const char* name, const char* path);
// The stream of a binary file of the load: the kept one of that path, else the file
// opened and kept (a missing file is kept as null). The caller never closes it.
io_Stream* Model_OpenCachedStream(const char* path);
// Closes the reader and destroys every kept stream.
void Model_CloseDescription();
// Kept streams (tests).
int Model_CachedStreamCount();

// host: forgets the model library's module state of the previous machine (meshes,
// sets, animations, the stream cache, the clock and the load settings).
void Model_ForgetMachine();
