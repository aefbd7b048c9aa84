// Skinned nodes: each node that the model description marks with a SKIN entry moves
// skin vertices of the model's skin mesh by its weights.
//
// A node's weights are read from "skins\<model>\node<i>sk.bin" (through the model
// library's stream cache; preferred) or else the text "skins\<model>\node<i>.skn", i
// being the node's index. Both hold six header integers {entry count E, value 1, the
// node's first skin vertex, values 3 and 4, a sixth value}, then E entries {skin vertex
// index; weight}: in the binary form 24 header bytes and entries of 48 bytes (index,
// weight float, 40 bytes of room), in the text form numbers separated by blanks. Only the
// count and the first skin vertex are used; the other values are kept. The first skin
// vertex (when above 0) marks where the blended vertices of the mesh start: the first
// node that names one fixes the mesh's list of them.
//
// Entries of weight 0.9999 or more are rigid: the node writes those vertices straight
// into the packets. The others are influences, accumulated over all nodes and then
// scattered. What reaches the packets is the negated transformed position and normal.
#pragma once

#include <cstddef>

#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"

class CMesh;
class io_Stream;
class tok_Reader;
struct ModelInfo;
struct ModelNode;

struct SkinInfluence {
  Vec4 position;
  Vec4 normal;
  Vec4 weight;  // (w, w, w, 1.0)
  // mend: the offset was read as an unsigned 16-bit value, so skin vertices from 4096 on
  // wrapped onto the first ones; it is kept whole.
  s32 offset;   // byte offset of the skin vertex: index x 16
  s32 pad[3];
};

// One rigid skin vertex: its position and normal in node space and the packet places
// of the emitted vertices it feeds. host: pointers are host-sized, so a record is 48
// bytes before its pairs (40 on the console), rounded up to 16 bytes.
struct alignas(16) SkinRigidRecord {
  Vec4 position;
  Vec4 normal;
  s32 count;
  SkinRigidRecord* next;
  Vec4* pairs[1];  // count pairs {position destination, normal destination}
};

struct SkinNode {
  s32 influenceCount;
  SkinInfluence* influences;
  SkinRigidRecord* rigid[2];  // per packet set; set 1 is built by the trackside world
  s32 entryCount;
  s32 header1;
  s32 firstSkinVertex;
  s32 header3;
  s32 header4;
  s32 entryCountAgain;
  s32 header6;
};

// One entry of a weight file as read.
struct SkinWeightEntry {
  s32 vertex;
  float weight;
};

// Builds the node's skin record (none for a null skin mesh: 0).
int Model_LoadSkinNode(ModelNode* node, CMesh* skinMesh, const char* model, int index);
// Reads a weight file into header (six values) and entries; false when it is refused
// (message). The binary reader takes a stream, the text reader a token reader.
bool Skin_ReadBinary(io_Stream* stream, s32* header, SkinWeightEntry** entries, const char* path);
bool Skin_ReadText(tok_Reader* reader, s32* header, SkinWeightEntry** entries, const char* path);
// True when the header's first skin vertex and every entry's index lie within the
// mesh's vertices skin vertices (else a message).
bool Skin_CheckEntries(const s32* header, const SkinWeightEntry* entries, s32 vertices, const char* path);
// Builds a node's record from read entries against the mesh; false when
// Skin_CheckEntries refuses them (nothing kept).
bool Skin_BuildNode(SkinNode* skin, CMesh* mesh, const s32* header, const SkinWeightEntry* entries,
                    const char* path);
// Takes the node's influences and rigid records into the space of its world matrix.
void Skin_ToNodeSpace(SkinNode* skin, const ModelNode* node);
// Deforms the model's skin mesh for the current node matrices; 1.
int Model_UpdateSkin(ModelInfo* info);
// Frees the influences, both rigid lists and the record; null does nothing.
void SkinNode_Destroy(SkinNode* skin);
