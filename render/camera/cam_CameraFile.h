// Camera definition files (".cam"): a binary list of named camera records of two
// types, read into a cam_CameraFile and shared by name through the camera file cache.
//
// File, little-endian, 32-bit fields: a header word (not used), N (s32), then N records:
//   type (s32): 2 or 3
//   L (s32), the name length in bytes, 0 to 19; then the name without terminator
//   type 2: x, y, z (floats), then value (s32)
//   type 3: first point x, y, z, then second point x, y, z (floats)
// A record of another type has no known size, so reading stops there; so it does at a
// name that does not fit its field and at a record the file ends inside. The records
// before it are kept.
#pragma once

#include <vector>

#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"
#include "core/files/res_Cache.h"

class io_Stream;

class cam_CameraRecord {
 public:
  // The name field, terminator included: names of up to 19 bytes.
  static constexpr int kNameSize = 20;

  explicit cam_CameraRecord(s32 type) : m_Type(type) {}
  virtual ~cam_CameraRecord() = default;

  s32 GetType() const { return m_Type; }
  const char* GetName() const { return m_Name; }
  // L, then L bytes of name. False (nothing stored) for a length outside 0-19 or a
  // stream that ends first.
  bool ReadName(io_Stream* stream);

 protected:
  s32 m_Type;
  char m_Name[kNameSize] = {};
};

// A single point with an integer.
class cam_CameraRecordType2 : public cam_CameraRecord {
 public:
  cam_CameraRecordType2() : cam_CameraRecord(2) {}
  // Type 2 with the name (cut to 19 bytes), the point (fourth component 1.0) and value.
  cam_CameraRecordType2(const char* name, const Vec3& point, s32 value);

  const Vec4& GetPoint() const { return m_Point; }
  s32 GetValue() const { return m_Value; }
  // The name, the point and the value; false for a record the stream cannot give.
  bool Read(io_Stream* stream);

 private:
  Vec4 m_Point{0.0f, 0.0f, 0.0f, 1.0f};
  s32 m_Value = 0;
};

// Two points.
class cam_CameraRecordType3 : public cam_CameraRecord {
 public:
  cam_CameraRecordType3() : cam_CameraRecord(3) {}

  const Vec3& GetFirst() const { return m_First; }
  const Vec3& GetSecond() const { return m_Second; }
  s32 GetValue() const { return m_Value; }
  // The name and the six floats; the value becomes 0. False for a record the stream
  // cannot give.
  bool Read(io_Stream* stream);

 private:
  Vec3 m_First{};
  Vec3 m_Second{};
  s32 m_Value = 0;
};

// The next record of the stream, new, or null when it cannot be read: an unknown type
// is reported ("Unknown Camera Type"), as is a name that does not fit.
cam_CameraRecord* cam_CameraFile_ReadRecord(io_Stream* stream);

class cam_CameraFile {
 public:
  cam_CameraFile() = default;
  cam_CameraFile(const cam_CameraFile&) = delete;
  cam_CameraFile& operator=(const cam_CameraFile&) = delete;
  // Deletes every record.
  virtual ~cam_CameraFile();

  // Reads name + ".cam" through the file system into an empty array; a missing file
  // leaves it empty.
  void Load(const char* name);
  // Reads the header and the records from an open stream (the caller keeps it); label
  // names the file in messages.
  void Read(io_Stream* stream, const char* label);

  // The first record whose name equals name exactly (case counts), or null.
  cam_CameraRecord* FindByName(const char* name) const;
  // Appends every record of the type, in file order.
  void CollectByType(s32 type, std::vector<cam_CameraRecord*>& out) const;

  int Count() const { return static_cast<int>(m_Records.size()); }
  cam_CameraRecord* GetRecord(int index) const { return m_Records[static_cast<std::size_t>(index)]; }

 private:
  void Clear();

  std::vector<cam_CameraRecord*> m_Records;
};

// Camera files shared by name (without regard to case): the first request for a name
// loads the file, every request counts a use, the last release destroys it.
class cam_CameraFileCache : public res_Cache<cam_CameraFile> {
 public:
  // The cache, made on first use.
  static cam_CameraFileCache* Get();
  // The file of that name with one use more (loaded on the first request); a missing
  // file gives an empty one.
  cam_CameraFile* Acquire(const char* name) { return res_Cache<cam_CameraFile>::Get(name); }
  // Destroys the cache and every file in it (program exit).
  static void Destroy();
  // host: forgets the previous machine's cache (its memory went with that machine).
  static void ForgetMachine();

 protected:
  cam_CameraFile* Create(const char* name) override;
};
