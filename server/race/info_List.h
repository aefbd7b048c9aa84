// The shape shared by the three description lists (drivers, teams, tracks): every record
// of a kind, built from the files the file system lists in the kind's folder, in the
// listing's order, with each record's listed name (the file name without its
// extension) at the same position.
#pragma once

#include <cstring>
#include <vector>

#include "core/files/fs_FileSystem.h"
#include "core/memory/mem_Heap.h"
#include "core/text/str_String.h"

template <class Record>
class info_List {
 public:
  int Count() const { return static_cast<int>(m_Records.size()); }
  // The record at position i, or null outside the list.
  Record* At(int i) const { return i >= 0 && i < Count() ? m_Records[static_cast<std::size_t>(i)] : nullptr; }
  // The listed name at position i, or null outside the list.
  const char* NameAt(int i) const { return i >= 0 && i < Count() ? m_Names[static_cast<std::size_t>(i)] : nullptr; }
  // The record whose listed name is name, without regard to case; null when none is.
  Record* Find(const char* name) const {
    if (name == nullptr) return nullptr;
    for (std::size_t i = 0; i < m_Names.size(); ++i) {
      if (Str_CompareNoCase(m_Names[i], name) == 0) return m_Records[i];
    }
    return nullptr;
  }
  // The position of the record, or -1.
  int IndexOf(const Record* record) const {
    for (std::size_t i = 0; i < m_Records.size(); ++i) {
      if (m_Records[i] == record) return static_cast<int>(i);
    }
    return -1;
  }

  info_List(const info_List&) = delete;
  info_List& operator=(const info_List&) = delete;

 protected:
  info_List() = default;
  ~info_List() {
    for (Record* record : m_Records) delete record;
    for (char* name : m_Names) Mem_Free(name);
  }

  // Makes a record of every "*.txt" the file system lists in directory, in order.
  void Build(const char* directory) {
    std::vector<char*> listed;
    fs_FileSystem::Get().List(directory, "*.txt", listed);
    for (char* name : listed) {
      Record* record = new Record(name);
      if (char* dot = std::strrchr(name, '.')) *dot = '\0';
      m_Records.push_back(record);
      m_Names.push_back(name);
    }
  }

  std::vector<Record*> m_Records;
  std::vector<char*> m_Names;  // heap strings (Mem_Free)
};
