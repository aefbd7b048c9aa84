#include "render/model/Model.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/console/tok_Reader.h"
#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/maths/math_Float.h"
#include "core/maths/math_SineTable.h"
#include "core/system/sys_FrameTimer.h"
#include "core/text/str_String.h"
#include "render/model/Animation.h"
#include "render/model/ModelLoadContext.h"
#include "render/model/SkinNode.h"

float g_ModelLoadScale = std::bit_cast<float>(0x3DCCCCCFu);
Matrix44 g_ModelLightDirections = Matrix44::kZero;
Matrix44 g_ModelLightColours = Matrix44::kZero;
ModelLoadContext* g_ModelLoadContext = nullptr;

namespace {

// The module switch that lets MESH entries load meshes (Model_Load's meshesOn).
int s_MeshesOn = 1;

const tok_Keyword kModelKeywords[] = {{0, "UNKNOWN"}, {1, "CHARACTER"}, {3, "ROOTNULL"}, {2, "NULL"},
                                      {4, "GENERIC"}, {5, "END"},       {9999, nullptr}};
const tok_Keyword kNodeEntries[] = {{0, "UNKNOWN"}, {1, "PARENT"}, {2, "MESH"}, {3, "SKIN"},
                                    {4, "GEO"},     {5, "END"},    {9999, nullptr}};
const tok_Keyword kChannels[] = {{0, "UNKNOWN"}, {1, "YAW"},    {2, "PITCH"},  {3, "ROLL"},  {4, "TRANSX"},
                                 {5, "TRANSY"},  {6, "TRANSZ"}, {7, "X"},      {7, "XPOS"},  {8, "Y"},
                                 {8, "YPOS"},    {9, "Z"},      {9, "ZPOS"},   {11, "NORMX"}, {12, "NORMY"},
                                 {13, "NORMZ"},  {14, "END"},   {9999, nullptr}};

enum { kKeyCharacter = 1, kKeyEnd = 5 };
enum { kEntryUnknown = 0, kEntryParent = 1, kEntryMesh = 2, kEntrySkin = 3, kEntryGeo = 4, kEntryEnd = 5 };

// ---- Stream cache ------------------------------------------------------------------------

constexpr int kCacheNameSize = 16;
constexpr int kKeptStreams = 80;
constexpr int kKeptPathSize = 128;

struct KeptStream {
  char path[kKeptPathSize];
  io_Stream* stream;
  s32 used;  // handed out during the current load
};

struct StreamCache {
  char name[kCacheNameSize];
  tok_Reader* reader;
  s32 count;
  s32 replay;
  KeptStream kept[kKeptStreams];
};

StreamCache* s_pCache = nullptr;

StreamCache& Cache() {
  if (!s_pCache) s_pCache = new StreamCache();
  return *s_pCache;
}

// ---- Matrices ------------------------------------------------------------------------------

// The column-vector rotations of the description's angles.
Matrix33 RotationX(float s, float c) { return Matrix33{{1, 0, 0, 0, c, -s, 0, s, c}}; }
Matrix33 RotationY(float s, float c) { return Matrix33{{c, 0, s, 0, 1, 0, -s, 0, c}}; }
Matrix33 RotationZ(float s, float c) { return Matrix33{{c, -s, 0, s, c, 0, 0, 0, 1}}; }

Matrix33 Product(const Matrix33& a, const Matrix33& b) {
  Matrix33 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out(r, c) = (a(r, 0) * b(0, c) + a(r, 1) * b(1, c)) + a(r, 2) * b(2, c);
  return out;
}

// The sine table's entry for an angle (truncated angle x 320).
float TableEntry(float angle) {
  const float* table = Math_SineTable();
  int i = Float_ToInt(angle * 320.0f);
  if (i < kMath_SineTableFirst || i > kMath_SineTableLast) {
    // mend: the index was used unchecked, so an angle outside about -pi to 3 pi read
    // outside the table; such an angle is first brought into -pi to pi.
    const double turn = 6.283185307179586;
    double a = std::fmod(static_cast<double>(angle), turn);
    if (a >= turn / 2) a -= turn;
    if (a < -turn / 2) a += turn;
    i = Float_ToInt(static_cast<float>(a) * 320.0f);
    if (i < kMath_SineTableFirst) i = kMath_SineTableFirst;
    if (i > kMath_SineTableLast) i = kMath_SineTableLast;
  }
  return table[i];
}

// The local matrix of a node from its angles and translation, with the sine table.
void RebuildLocal(ModelNode* n) {
  const float sy = TableEntry(n->yaw), cy = TableEntry(n->yaw + 1.5707964f);
  const float sp = TableEntry(n->pitch), cp = TableEntry(n->pitch + 1.5707964f);
  const float sr = TableEntry(n->roll), cr = TableEntry(n->roll + 1.5707964f);
  Matrix34 t;
  t.r = Product(Product(RotationZ(sr, cr), RotationY(sy, cy)), RotationX(sp, cp));
  t.t = n->translation;
  Model_TransformToMatrix(n->local, t);
}

// The next node of a depth-first walk (children before next siblings) below top.
ModelNode* NextInWalk(ModelNode* n, const ModelNode* top) {
  if (n->child) return n->child;
  while (n != top && !n->sibling) n = n->parent;
  return n == top ? nullptr : n->sibling;
}

void Dot3(Vec4& v, const Matrix44& m, bool point) {
  const float x = point ? v.x - m.m[3][0] : v.x, y = point ? v.y - m.m[3][1] : v.y,
              z = point ? v.z - m.m[3][2] : v.z;
  v.x = (x * m.m[0][0] + y * m.m[0][1]) + z * m.m[0][2];
  v.y = (x * m.m[1][0] + y * m.m[1][1]) + z * m.m[1][2];
  v.z = (x * m.m[2][0] + y * m.m[2][1]) + z * m.m[2][2];
}

// Takes a rigid node mesh of a skinned model into the node's space (once per mesh).
void MeshToNodeSpace(CMesh* mesh, const ModelNode* node) {
  if (!mesh || (mesh->m_Flags & CMesh::kFlagNodeSpace) || !mesh->m_pPositionDest[0]) return;
  mesh->m_Flags |= CMesh::kFlagNodeSpace;
  for (s32 e = 0; e < mesh->m_EmittedCount; ++e) {
    Vec4& p = *mesh->m_pPositionDest[0][e];
    p.x = -p.x;
    p.y = -p.y;
    p.z = -p.z;
    Dot3(p, node->world, true);
    Dot3(*mesh->m_pNormalDest[0][e], node->world, false);
  }
}

}  // namespace

// ---- Matrices --------------------------------------------------------------------------

void Model_TransformToMatrix(Matrix44& out, const Matrix34& in) {
  for (int i = 0; i < 3; ++i) Matrix44::SetRow(out, i, {in.r(0, i), in.r(1, i), in.r(2, i), 0.0f});
  Matrix44::SetRow(out, 3, {in.t.x, in.t.y, in.t.z, 1.0f});
}

void Model_MatrixToTransform(Matrix34& out, const Matrix44& in) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.r(j, i) = in.m[i][j];
  out.t = {in.m[3][0], in.m[3][1], in.m[3][2]};
}

void Model_CopyMatrix(Matrix44& out, const Matrix44& in) { std::memcpy(&out, &in, sizeof out); }

void Model_MulMatrix(Matrix44& out, const Matrix44& a, const Matrix44& b) {
  Matrix44 r;
  for (int i = 0; i < 4; ++i) vu::Store(r.m[i], vu::Combine(b, a.m[i][0], a.m[i][1], a.m[i][2], a.m[i][3]));
  out = r;
}

void Model_CopyMatrixVu0(Matrix44& out, const Matrix44& in) {
  for (int i = 0; i < 4; ++i) vu::Store(out.m[i], vu::Load(in.m[i]));
}

void Model_NegateRotation(Matrix44& out, const Matrix44& in) {
  Matrix44 r = in;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = -in.m[i][j];
  out = r;
}

// ---- Nodes ----------------------------------------------------------------------------

ModelNode* Model_NewNode() {
  ModelNode* n = new ModelNode();
  n->world = Matrix44::kIdentity;
  n->local = Matrix44::kIdentity;
  n->holder = &n->holderStore;
  return n;
}

void Model_FreeNode(ModelNode* node) {
  if (!node) return;
  node->holder->Destroy();
  delete node;
}

ModelNode* Model_FindNode(ModelInfo* info, const char* name) {
  if (!info) return nullptr;
  for (ModelNode* n = info->root; n; n = n->next) {
    if (Str_CompareNoCase(n->name, name) == 0) return n;
  }
  return nullptr;
}

// ---- Parsing -----------------------------------------------------------------------------

int Model_CheckBaseModel(const ModelInfo* info) {
  if (info) return 1;
  std::printf("Model_CheckBaseModel: No BaseModel Defined\n");
  return 0;
}

int Model_ParseLinkParent(tok_Reader* reader, ModelInfo* info, ModelNode* node) {
  char name[ModelNode::kNameSize];
  tok_Reader::ReadWord(reader, name, sizeof name);
  // mend: a second PARENT entry of one node linked it into the list again, closing the
  // list into a ring that every walk then followed for ever; a node already linked
  // keeps its place and the entry is passed over.
  if (node == info->root || node->parent) {
    std::printf("Model_ParseLinkParent: %s has a parent already\n", node->name);
    return 1;
  }
  ModelNode* last = info->root;
  while (last && last->next) last = last->next;
  ModelNode* parent = nullptr;
  if (Str_CompareNoCase(name, "NULL") == 0) {
    if (!info->root) {
      info->root = node;
      return 1;
    }
    if (info->root->next) {
      std::printf("Model_ParseLinkParent: %s Child With No Parent!\n", node->name);
      return 0;
    }
    parent = info->root;
  } else {
    parent = info->root ? Model_FindNode(info, name) : nullptr;
    if (!parent) {
      std::printf("Model_ParseLinkParent: Linking Error!\n");
      return 0;
    }
  }
  last->next = node;
  node->parent = parent;
  if (!parent->child) {
    parent->child = node;
  } else {
    ModelNode* s = parent->child;
    while (s->sibling) s = s->sibling;
    s->sibling = node;
  }
  return 1;
}

int Model_ParseMesh(tok_Reader* reader, const char* model, ModelNode* node) {
  char name[ModelNode::kNameSize];
  tok_Reader::ReadWord(reader, name, sizeof name);
  if (Str_CompareNoCase(name, "NULL") == 0 || !s_MeshesOn) return 1;
  CMesh* mesh = g_MeshShareByName ? CMesh::Find(model, name) : nullptr;
  if (!mesh) {
    mesh = new CMesh;
    if (!mesh->Load(model, name, 0)) {
      delete mesh;
      mesh = nullptr;
    }
  }
  if (mesh) {
    ++mesh->m_UseCount;
    // A second MESH entry replaces the first, whose share is given back.
    if (node->holder->mesh && --node->holder->mesh->m_UseCount <= 0) delete node->holder->mesh;
    node->holder->mesh = mesh;
  }
  return 1;
}

int Model_ParseSkin(tok_Reader* reader, ModelInfo* info, const char* model, ModelNode* node) {
  char name[ModelNode::kNameSize];
  tok_Reader::ReadWord(reader, name, sizeof name);
  if (Str_CompareNoCase(name, "NULL") == 0) return 1;
  if (!info->skinMesh) {
    CMesh* mesh = new CMesh;
    if (mesh->Load(model, name, 1)) {
      ++mesh->m_UseCount;
      info->skinMesh = mesh;
    } else {
      delete mesh;
    }
  }
  // A second SKIN entry of one node replaces its weights.
  SkinNode_Destroy(node->holder->skin);
  node->holder->skin = nullptr;
  Model_LoadSkinNode(node, info->skinMesh, model, node->index);
  return 1;
}

int Model_ParseGeometry(tok_Reader* reader, ModelNode* node) {
  float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
  for (int i = 0; i < 6; ++i) {
    const int channel = tok_Reader::ReadKeyword(reader, kChannels);
    float value = 0.0f;
    switch (channel) {
      case 1:
      case 2:
      case 3: {
        tok_Reader::ReadFloat(reader, &value);
        const float radians = value * 3.1415927f * 2.0f * 0.0027777778f;
        (channel == 1 ? yaw : channel == 2 ? pitch : roll) = radians;
        break;
      }
      case 4:
        tok_Reader::ReadFloat(reader, &value);
        node->translation.x += -value * g_ModelLoadScale;
        break;
      case 5:
        tok_Reader::ReadFloat(reader, &value);
        node->translation.y += value * g_ModelLoadScale;
        break;
      case 6:
        tok_Reader::ReadFloat(reader, &value);
        node->translation.z += value * g_ModelLoadScale;
        break;
      default:
        std::printf("Model_ParseGeometry: Unknown Geometry!\n");
        return 0;
    }
  }
  Matrix34 t;
  t.r = Product(Product(RotationZ(Math_Sin(-roll), Math_Cos(-roll)), RotationY(Math_Sin(-yaw), Math_Cos(-yaw))),
                RotationX(Math_Sin(pitch), Math_Cos(pitch)));
  t.t = node->translation;
  Model_TransformToMatrix(node->local, t);
  return 1;
}

namespace {

// Reads the entries of one node up to END: 1 when it ends normally, 0 on a failed
// entry or the end of the file.
int ParseNodeEntries(tok_Reader* reader, ModelInfo* info, const char* model, ModelNode* node) {
  for (;;) {
    switch (tok_Reader::ReadKeyword(reader, kNodeEntries)) {
      case kEntryEnd:
      case kEntryUnknown:
        return 1;
      case kEntryParent:
        if (!Model_ParseLinkParent(reader, info, node)) return 0;
        break;
      case kEntryMesh:
        Model_ParseMesh(reader, model, node);
        break;
      case kEntrySkin:
        info->hasSkin = 1;
        if (!Model_ParseSkin(reader, info, model, node)) return 0;
        break;
      case kEntryGeo:
        if (!Model_ParseGeometry(reader, node)) return 0;
        break;
      default:  // the end of the file
        return 0;
    }
  }
}

// Only PARENT links a node, making it the root or giving it a parent.
bool Linked(const ModelInfo* info, const ModelNode* node) { return node == info->root || node->parent; }

}  // namespace

ModelInfo* Model_Load(const char* name, const char* animationSet, int reserved, int meshesOn) {
  (void)reserved;
  s_MeshesOn = meshesOn;
  char path[256];
  const int length = std::snprintf(path, sizeof path, "skins\\%s\\model.mod", name);
  if (length < 0 || length >= static_cast<int>(sizeof path)) {
    std::printf("Model_Load: the model name %s is too long\n", name);
    return nullptr;
  }
  tok_Reader* reader = Model_OpenDescription(name, path);
  if (!reader) return nullptr;
  return Model_ParseDescription(reader, name, animationSet);
}

ModelInfo* Model_ParseDescription(tok_Reader* reader, const char* name, const char* animationSet) {
  ModelInfo* info = nullptr;
  int index = 0;
  for (;;) {
    const int keyword = tok_Reader::ReadKeyword(reader, kModelKeywords);
    if (keyword == kKeyEnd || keyword == tok_Reader::kEnd) break;
    if (keyword == kKeyCharacter) {
      if (info) {
        // A second CHARACTER names the model again; its nodes stay.
        tok_Reader::ReadWord(reader, info->name, sizeof info->name);
        continue;
      }
      info = new ModelInfo();
      info->word3 = 3;
      info->sideRecord = new u8[ModelInfo::kSideRecordBytes]();
      tok_Reader::ReadWord(reader, info->name, sizeof info->name);
      if (animationSet && animationSet[0]) info->anim = Anim_LoadSet(animationSet, info);
      info->kind = 1;
      continue;
    }
    const int nodeIndex = index++;
    if (!Model_CheckBaseModel(info)) continue;
    ModelNode* node = Model_NewNode();
    node->index = nodeIndex;
    tok_Reader::ReadWord(reader, node->name, sizeof node->name);
    ParseNodeEntries(reader, info, name, node);
    // mend: a node without a PARENT entry was never linked and never freed; it is now
    // freed with its meshes and weights once its entries are read.
    if (!Linked(info, node)) Model_FreeNode(node);
  }
  if (!info) return nullptr;
  if (info->root) {
    info->root->flags = ~0u;
    info->root->world = Matrix44::kIdentity;
  }
  if (info->hasSkin) {
    Model_Update(info);
    for (ModelNode* n = info->root; n; n = n->next) {
      if (n->holder->skin) Skin_ToNodeSpace(n->holder->skin, n);
    }
    for (ModelNode* n = info->root; n; n = NextInWalk(n, info->root)) {
      if (n->holder->skin) MeshToNodeSpace(n->holder->mesh, n);
    }
  }
  return info;
}

void Model_Destroy(ModelInfo* info) {
  if (!info) return;
  if (info->kind == 1) delete[] info->sideRecord;
  info->sideRecord = nullptr;
  Anim_FreeState(info->anim);
  info->anim = nullptr;
  if (info->attached && info->root && info->root->parent) {
    info->root->parent->child = nullptr;
    info->root->parent = nullptr;
  }
  if (info->skinMesh && --info->skinMesh->m_UseCount <= 0) delete info->skinMesh;
  info->skinMesh = nullptr;
  ModelNode* n = info->root;
  while (n) {
    ModelNode* next = n->next;
    Model_FreeNode(n);
    n = next;
  }
  delete info;
}

// ---- Updating ----------------------------------------------------------------------------

void Model_Update(ModelInfo* info) {
  if (!info || !info->root) return;
  if (info->anim) {
    Model_ApplyAnimation(info, Anim_GetFrame(info->anim));
    info->lastUpdate = Sys_FrameMilliseconds();
  }
  ModelNode* root = info->root;
  root->flags = 0;
  for (ModelNode* n = root; n; n = NextInWalk(n, root)) {
    if (!n->parent) continue;
    if (n->flags & ModelNode::kFlagRebuildLocal) {
      RebuildLocal(n);
      n->flags = 0;
    }
    // The walk's force flag is set from the root down, so every world matrix below the
    // root is recomputed on every update.
    Model_MulMatrix(n->world, n->local, n->parent->world);
  }
}

int Model_UpdateAll(ModelInfo* info) {
  Model_Update(info);
  return 1;
}

// ---- Stream cache ------------------------------------------------------------------------

tok_Reader* Model_OpenDescription(const char* name, const char* path) {
  StreamCache& c = Cache();
  // mend: the name was copied into its 16 characters unbounded; a name that does not fit
  // is now never taken for the cached model, so its files are opened afresh each time.
  const bool fits = Str_Length(name) < kCacheNameSize;
  if (!c.reader || !fits || Str_Compare(c.name, name) != 0) {
    Model_CloseDescription();
    c.name[0] = '\0';
    if (fits) Str_Copy(c.name, name);
    c.reader = tok_Reader::Open(path);
    if (!c.reader) c.name[0] = '\0';
    return c.reader;
  }
  tok_Reader::Rewind(c.reader);
  for (s32 i = 0; i < c.count; ++i) {
    if (c.kept[i].stream) c.kept[i].stream->Seek(0, 0);
    c.kept[i].used = 0;
  }
  c.replay = 0;
  return c.reader;
}

io_Stream* Model_OpenCachedStream(const char* path) {
  StreamCache& c = Cache();
  // mend: kept streams were handed out by position alone, so a load that skipped a file
  // (a mesh shared from an earlier load) received the stream of the next file; each
  // kept stream now remembers its path, and a request gets one of its own path.
  for (s32 i = 0; i < c.count; ++i) {
    KeptStream& k = c.kept[i];
    if (!k.used && Str_CompareNoCase(k.path, path) == 0) {
      k.used = 1;
      ++c.replay;
      return k.stream;
    }
  }
  // mend: the table of kept streams was not bounds-checked; a load that opens more files
  // than it holds, or a path longer than its field, now gets no stream (the file counts
  // as missing).
  if (c.count == kKeptStreams || Str_Length(path) >= kKeptPathSize) {
    std::printf("Model_OpenCachedStream: cannot keep %s\n", path);
    return nullptr;
  }
  KeptStream& k = c.kept[c.count++];
  Str_Copy(k.path, path);
  k.stream = fs_FileSystem::Get().Open(path);
  k.used = 1;
  c.replay = c.count;
  return k.stream;
}

void Model_CloseDescription() {
  StreamCache& c = Cache();
  tok_Reader::Close(c.reader);
  c.reader = nullptr;
  for (s32 i = 0; i < c.count; ++i) {
    delete c.kept[i].stream;
    c.kept[i] = KeptStream{};
  }
  c.count = 0;
  c.replay = 0;
  c.name[0] = '\0';
}

int Model_CachedStreamCount() { return s_pCache ? s_pCache->count : 0; }

void Model_ForgetMachine() {
  s_pCache = nullptr;
  s_MeshesOn = 1;
  g_ModelLoadScale = std::bit_cast<float>(0x3DCCCCCFu);
  g_ModelLightDirections = Matrix44::kZero;
  g_ModelLightColours = Matrix44::kZero;
  g_ModelLoadContext = nullptr;
  CMesh::ForgetMachine();
  Anim_ForgetMachine();
}
