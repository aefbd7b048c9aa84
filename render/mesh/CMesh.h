// The mesh of the model library: a polygon mesh read from a "skins" packet file
// ("<name>.bin", version 3) and turned at load time into prebuilt VU1 packets that the
// render queue CALLs under the object-and-lights program (kind 1).
//
// Besides the packets, a mesh keeps where each emitted vertex's position and normal
// quadwords lie inside them, so that skinning and the trackside deformers rewrite
// vertices in place every frame without rebuilding a packet. Models own meshes through
// a MeshHolder (one per node); every mesh is also linked into one global list, newest
// first.
//
// File (little-endian; every count a signed 32-bit integer; records follow their count
// without padding): version (3); order flag (non-zero: polygon vertices in stored
// order, else the first two exchanged); P position records of 32 bytes (x, y, z, a
// fourth word copied along, normal index, 12 unused bytes); N normal records of 16 (x,
// y, z, unused); V vertex records of 16 (position index, unused, u, v); F polygon
// records of 64 (16 unused bytes, vertex count n 1-5, five vertex indices, 20 unused,
// texture index); T texture names of 20 bytes (no folder or extension). Textures load
// from "skins\Textures\" + g_SkinTextureFolder + name + ".tga".
//
// Skin vertices are the position records: the skin positions and normals hold one
// quadword per position record (normal record i goes with position record i), and
// skinning addresses them by position index.
//
// Main thread only. The packets are read by DMA after the frame that queued them, while
// deformers write their vertex quadwords in place; of the two packet sets the selector
// says which one is drawn and which one deformers write.
#pragma once

#include <cstdint>

#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"

class gfx_Texture;
class io_Stream;
struct gfx_TextureRecord;
struct SkinNode;

// ---- Load settings of the model library (read by the packet builders and the loader) --

// Non-zero: the texture coordinate v is negated in primary packets.
extern s32 g_MeshFlipV;
// Non-zero: normals are negated in primary packets.
extern s32 g_MeshNegateNormals;
// Non-zero: a model's mesh entry first looks for a loaded mesh of that name.
extern s32 g_MeshShareByName;
// The folder put between "skins\Textures\" and a mesh's texture names, with its
// trailing separator ("podium\"); empty for none. Kept until changed.
inline constexpr int kSkinTextureFolderSize = 64;
extern char g_SkinTextureFolder[kSkinTextureFolderSize];
// Sets the folder (cut to 63 characters); null empties it.
void Mesh_SetTextureFolder(const char* folder);

// The effect passes share the environment and specular maps of the LOD meshes' chrome
// pass (g_EnvMapTexture, g_SpecularTexture of render/mesh/LodMeshFxRenderable.h).

// ---- File records ----------------------------------------------------------------------

struct CMesh_FilePosition {  // 32 bytes
  float x, y, z, w;          // w copied with the position, not interpreted
  s32 normal;
  s32 unused[3];
};
struct CMesh_FileNormal {  // 16 bytes
  float x, y, z;
  s32 unused;
};
struct CMesh_FileVertex {  // 16 bytes
  s32 position;
  s32 unused;
  float u, v;
};
struct CMesh_FilePolygon {  // 64 bytes
  s32 unused0[4];
  s32 count;  // 1-5
  s32 vertices[5];
  s32 unused1[5];
  s32 texture;
};
struct CMesh_FileTextureName {  // 20 bytes, zero-terminated
  char name[20];
};
static_assert(sizeof(CMesh_FilePosition) == 32 && sizeof(CMesh_FileNormal) == 16 && sizeof(CMesh_FileVertex) == 16 &&
              sizeof(CMesh_FilePolygon) == 64 && sizeof(CMesh_FileTextureName) == 20);

// A mesh file's arrays as read.
struct CMesh_Source {
  s32 storedOrder;  // the order flag
  s32 positionCount;
  CMesh_FilePosition* positions;
  s32 normalCount;
  CMesh_FileNormal* normals;
  s32 vertexCount;
  CMesh_FileVertex* vertices;
  s32 polygonCount;
  CMesh_FilePolygon* polygons;
  s32 textureCount;
  CMesh_FileTextureName* textureNames;
};

// Reads a mesh file from a stream: 1, or 0 when its version is not 3 or a count or
// index does not fit the stream or the mesh (with a message), keeping nothing.
int CMesh_ReadSource(io_Stream* stream, CMesh_Source* source, const char* path);
void CMesh_FreeSource(CMesh_Source* source);

// ---- Groups: one packet each ---------------------------------------------------------------

struct CMesh_GroupHalf {
  s32 valid;                   // 1 when built
  s32 reserved;
  gfx_TextureRecord** environment;  // primary: a module word (null); secondary: a heap word
  void** packetSlot;           // the word that holds the detached packet
  s32 reserved2[4];
  Vec4 box[8];                 // corner order below
};

struct CMesh_Group {
  CMesh_GroupHalf sets[2];  // one half per packet set
  s32 size;                 // bytes of the packet (-1 for secondary groups)
  s32 texture;              // texture index of the group's last switch (-1 for secondary)
  s32 reserved[2];
};

// A skin-vertex list of one packet set: for each skin vertex s from first upward, the
// number m of emitted vertices it feeds, then m pairs (position destination, normal
// destination). host: entries are pointer-sized, so the pairs hold host pointers.
struct CMesh_SkinVertexList {
  s32 first;
  s32 count;  // -1 until built
  std::uintptr_t* array;
};

class CMesh {
 public:
  static constexpr int kNameSize = 64;
  static constexpr int kTextureSlots = 9;
  static constexpr int kPacketBytes = 6144;  // a packet stops growing from this size on
  static constexpr int kVersion = 3;
  enum Flags : u32 {
    kFlagSkin = 1,        // skin mesh: the skin data is kept
    kFlagNodeSpace = 2,   // vertices already taken into node space
    kFlagStoredOrder = 4  // polygon vertices in stored order
  };

  // Bounding-box corner order, for groups and the mesh: 0 (minX, maxY, minZ), 1 (minX,
  // maxY, maxZ), 2 (maxX, maxY, maxZ), 3 (maxX, maxY, minZ), 4 (maxX, minY, minZ), 5
  // (minX, minY, minZ), 6 (minX, minY, maxZ), 7 (maxX, minY, maxZ); w 1.
  static void SetBoxCorners(Vec4* corners, const Vec4& min, const Vec4& max);

  // Clears every field, caches the scene and links the mesh at the head of the list.
  CMesh();
  CMesh(const CMesh&) = delete;
  CMesh& operator=(const CMesh&) = delete;
  // Frees the source data, unlinks, hands the packets to the deferred release, releases
  // the textures and frees the skin data.
  ~CMesh();

  // Reads "skins\<model>\<name>.bin" through the model library's stream cache and builds
  // the primary packets; keepSkin keeps the skin data. 1, or 0 (the caller destroys the
  // half-built mesh).
  int Load(const char* model, const char* name, int keepSkin);
  // The file through the stream cache: 0 when it does not open, is not version 3 or is
  // refused; else its arrays, and each named texture in slot i.
  int ReadPacketFile(const char* path);
  // The file's arrays from a stream (no textures), as CMesh_ReadSource.
  int ReadPacketStream(io_Stream* stream, const char* path);
  // The primary groups and the set-0 destination tables.
  void BuildPackets(int keepSkin);
  // The secondary groups, for the effect passes (the trackside world calls it).
  void CreatevifPackets();
  // CALLs each primary group's packet of the selected set; the caller has uploaded the
  // object matrix and lights with program kind 1.
  void Draw() const;
  // The environment-map and specular passes over the secondary groups.
  void DrawEffect(const Matrix44& nodeMatrix, float a, float b, float x) const;
  // The first mesh of the list that is not a skin mesh and whose name is
  // "skins\<model>\<name>" (compared as stored); null when none.
  static CMesh* Find(const char* model, const char* name);
  // Builds list once (nothing when it is already built): the skin vertices from first on
  // with the destinations of packet set `set`.
  void BuildSkinNodeLists(CMesh_SkinVertexList& list, int first, int set);
  // Writes the skin vertices from the selected set's list into the packets: position
  // with w 1.0 and normal, whole quadwords, through every destination pair.
  void ScatterSkinVertices(const Vec4* positions, const Vec4* normals) const;
  void ScatterSkinPositions(const Vec4* positions) const;
  // Frees the file arrays; unless this is a skin mesh, the skin data too.
  void FreeSourceData();

  // ---- State ------------------------------------------------------------------------------
  s32 m_UseCount = 0;
  u32 m_Flags = 0;
  CMesh_SkinVertexList m_SkinLists[2] = {{0, -1, nullptr}, {0, -1, nullptr}};
  char m_Name[kNameSize] = {};
  Vec4 m_Box[8] = {};
  s32 m_GroupCount = 0;
  CMesh_Group* m_pGroups = nullptr;
  s32 m_SecondaryCount = 0;
  CMesh_Group* m_pSecondary = nullptr;
  // 1 makes the effect pass use texture slot 8 (set by users).
  s32 m_EffectTextureMode = 0;
  gfx_Texture* m_pTextures[kTextureSlots] = {};

  // Skin data.
  s32 m_SkinVertexCount = 0;   // skin vertices (position records)
  s32 m_EmittedCount = 0;      // emitted vertices, the sum of the polygons' counts
  s32* m_pSourceOffsets = nullptr;       // per emitted vertex: position index x 16
  Vec4** m_pPositionDest[2] = {};        // per emitted vertex and packet set
  Vec4** m_pNormalDest[2] = {};
  Vec4* m_pSkinPositions = nullptr;      // skin meshes: per skin vertex
  Vec4* m_pSkinNormals = nullptr;

  // File arrays.
  s32 m_PositionCount = 0;
  CMesh_FilePosition* m_pPositions = nullptr;
  s32 m_NormalCount = 0;
  CMesh_FileNormal* m_pNormals = nullptr;
  s32 m_VertexCount = 0;
  CMesh_FileVertex* m_pVertices = nullptr;
  s32 m_PolygonCount = 0;
  CMesh_FilePolygon* m_pPolygons = nullptr;
  s32 m_TextureCount = 0;
  CMesh_FileTextureName* m_pTextureNames = nullptr;

  s32 m_PacketSet = 0;  // which packet set Draw calls and the deformers write
  CMesh* m_pNext = nullptr;

  // The head of the global list (newest first).
  static CMesh* GetListHead();
  // host: forgets the list of the previous machine (its meshes went with its memory).
  static void ForgetMachine();

 private:
  void FreeGroups(CMesh_Group* groups, s32 count, bool secondary);
};

// The node's share of the model's meshes: its rigid mesh and its skin record.
struct MeshHolder {
  CMesh* mesh = nullptr;
  SkinNode* skin = nullptr;

  // Lowers the mesh's use count, destroying it at zero or below, and frees the skin
  // record.
  void Destroy();
};
