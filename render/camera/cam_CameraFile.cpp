#include "render/camera/cam_CameraFile.h"

#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/text/str_String.h"
#include "core/system/sys_ReportError.h"

namespace {

// One little-endian 32-bit field; false when the stream ends first.
bool ReadWord(io_Stream* stream, void* out) {
  if (stream->Available() < 4) return false;
  stream->Read(out, 4);
  return true;
}

bool ReadFloats(io_Stream* stream, float* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (!ReadWord(stream, &out[i])) return false;
  }
  return true;
}

cam_CameraFileCache* s_pCache = nullptr;

}  // namespace

// ---------------------------------------------------------------------------------------
// Records

bool cam_CameraRecord::ReadName(io_Stream* stream) {
  s32 length = 0;
  if (!ReadWord(stream, &length)) return false;
  // mend: the name's length was taken as it stood and that many bytes were read into
  // the 20-character field. A length outside 0-19 is refused (the record and the rest
  // of the file are not read).
  if (length < 0 || length >= kNameSize) {
    Sys_ReportError("Bad Camera Name", "Failed to load camera, name of %d bytes", length);
    return false;
  }
  if (stream->Available() < length) return false;
  stream->Read(m_Name, length);
  m_Name[length] = '\0';
  return true;
}

cam_CameraRecordType2::cam_CameraRecordType2(const char* name, const Vec3& point, s32 value)
    : cam_CameraRecord(2), m_Point{point.x, point.y, point.z, 1.0f}, m_Value(value) {
  std::snprintf(m_Name, sizeof m_Name, "%s", name != nullptr ? name : "");
}

bool cam_CameraRecordType2::Read(io_Stream* stream) {
  float xyz[3];
  if (!ReadName(stream) || !ReadFloats(stream, xyz, 3) || !ReadWord(stream, &m_Value)) return false;
  m_Point = Vec4{xyz[0], xyz[1], xyz[2], 1.0f};
  return true;
}

bool cam_CameraRecordType3::Read(io_Stream* stream) {
  float v[6];
  if (!ReadName(stream) || !ReadFloats(stream, v, 6)) return false;
  m_First = Vec3{v[0], v[1], v[2]};
  m_Second = Vec3{v[3], v[4], v[5]};
  m_Value = 0;
  return true;
}

cam_CameraRecord* cam_CameraFile_ReadRecord(io_Stream* stream) {
  s32 type = 0;
  if (!ReadWord(stream, &type)) return nullptr;
  switch (type) {
    case 2: {
      auto* record = new cam_CameraRecordType2;
      if (record->Read(stream)) return record;
      delete record;
      return nullptr;
    }
    case 3: {
      auto* record = new cam_CameraRecordType3;
      if (record->Read(stream)) return record;
      delete record;
      return nullptr;
    }
    default:
      Sys_ReportError("Unknown Camera Type", "Failed to load camera, unknown type (%d)", type);
      return nullptr;
  }
}

// ---------------------------------------------------------------------------------------
// Files

cam_CameraFile::~cam_CameraFile() { Clear(); }

void cam_CameraFile::Clear() {
  for (cam_CameraRecord* record : m_Records) delete record;
  m_Records.clear();
}

void cam_CameraFile::Load(const char* name) {
  Clear();
  io_Stream* stream = fs_FileSystem::Get().OpenWithExtension(name, ".cam");
  if (stream == nullptr) return;
  Read(stream, name);
  delete stream;
}

void cam_CameraFile::Read(io_Stream* stream, const char* label) {
  Clear();
  s32 header = 0;
  s32 count = 0;
  if (!ReadWord(stream, &header) || !ReadWord(stream, &count)) {
    std::printf("Camera file %s.cam is too short for its header\n", label);
    return;
  }
  for (s32 i = 0; i < count; ++i) {
    cam_CameraRecord* record = cam_CameraFile_ReadRecord(stream);
    if (record == nullptr) {
      // mend: a record of unknown type was kept as a null entry and reading went on
      // from a position inside it, so every later record was read from the wrong
      // bytes. Reading now stops at the first record that cannot be read; the records
      // before it stay.
      std::printf("Camera file %s.cam: record %d of %d cannot be read; the rest is skipped\n", label, i + 1,
                  count);
      return;
    }
    m_Records.push_back(record);
  }
}

cam_CameraRecord* cam_CameraFile::FindByName(const char* name) const {
  if (name == nullptr) return nullptr;
  for (cam_CameraRecord* record : m_Records) {
    if (Str_Compare(record->GetName(), name) == 0) return record;
  }
  return nullptr;
}

void cam_CameraFile::CollectByType(s32 type, std::vector<cam_CameraRecord*>& out) const {
  for (cam_CameraRecord* record : m_Records) {
    if (record->GetType() == type) out.push_back(record);
  }
}

// ---------------------------------------------------------------------------------------
// Cache

cam_CameraFileCache* cam_CameraFileCache::Get() {
  if (s_pCache == nullptr) s_pCache = new cam_CameraFileCache;
  return s_pCache;
}

void cam_CameraFileCache::Destroy() {
  delete s_pCache;
  s_pCache = nullptr;
}

void cam_CameraFileCache::ForgetMachine() { s_pCache = nullptr; }

cam_CameraFile* cam_CameraFileCache::Create(const char* name) {
  auto* file = new cam_CameraFile;
  file->Load(name);
  return file;
}
