// The program's named, reference-counted resource cache: one instance per kind of
// shared resource (fonts, LOD mesh models, collision shapes, camera files). Get(name)
// hands out the object of that name (names compared without regard to case), making it
// with the instance's Create on the first request; Release counts down and destroys
// the object at its last release.
//
// A Create that fails is remembered: the entry keeps a null object, and later requests
// for that name give null without trying again. Once the cache is destroyed it is
// locked, so releases that arrive during program exit do nothing. Main thread only.
#pragma once

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/text/str_String.h"

template <typename T>
class res_Cache {
 public:
  static constexpr int kNameSize = 120;  // with the terminator

  struct Entry {
    char name[kNameSize];
    T* object;
    int useCount;
  };

  res_Cache() = default;
  res_Cache(const res_Cache&) = delete;
  res_Cache& operator=(const res_Cache&) = delete;
  // Destroys every object still held, then locks the cache. An instance that overrides
  // Destroy calls EraseAll from its own destructor (by the time this one runs, only
  // the plain delete is left).
  virtual ~res_Cache() { EraseAll(); }

  // Destroys every object and removes every entry; the cache stays locked afterwards.
  void EraseAll() {
    m_Locked = true;
    while (!m_Entries.empty()) Erase(0);
  }

  // The object of that name, or null (a failed Create, or a name of 120 characters or
  // more, which is refused with a message).
  T* Get(const char* name) {
    for (Entry& e : m_Entries) {
      if (Str_CompareNoCase(e.name, name) == 0) {
        if (e.object) e.useCount += 1;
        return e.object;
      }
    }
    // mend: the name was copied into its 120-character field unchecked; a longer name
    // is refused rather than cut (a cut name could fetch another resource's entry).
    if (std::strlen(name) >= kNameSize) {
      std::printf("res_Cache: name too long: %s\n", name);
      return nullptr;
    }
    Entry e{};
    std::strcpy(e.name, name);
    e.object = Create(name);
    e.useCount = e.object ? 1 : 0;
    if (m_Entries.size() == m_Entries.capacity()) m_Entries.reserve(m_Entries.empty() ? 1 : 2 * m_Entries.size());
    m_Entries.push_back(e);
    return e.object;
  }

  void Release(T* object) {
    if (!object || m_Locked) return;
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
      if (m_Entries[i].object != object) continue;
      if (m_Entries[i].useCount-- == 1) Erase(static_cast<int>(i));
      return;
    }
  }

  // Destroys the entry's object and removes the entry (later ones move down).
  void Erase(int index) {
    T* object = m_Entries[static_cast<std::size_t>(index)].object;
    m_Entries.erase(m_Entries.begin() + index);
    Destroy(object);
    if (m_Entries.empty()) std::vector<Entry>().swap(m_Entries);
  }

  int Count() const { return static_cast<int>(m_Entries.size()); }
  const Entry& EntryAt(int i) const { return m_Entries[static_cast<std::size_t>(i)]; }
  bool Locked() const { return m_Locked; }

 protected:
  // Makes the object of that name, or null.
  virtual T* Create(const char* name) = 0;
  // Destroys an object (its deleting destructor); instances whose objects own more
  // override it.
  virtual void Destroy(T* object) { delete object; }

 private:
  std::vector<Entry> m_Entries;
  bool m_Locked = false;
};
