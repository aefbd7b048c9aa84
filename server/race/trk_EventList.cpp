#include "server/race/trk_EventList.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_LineReader.h"
#include "core/text/str_String.h"
#include "server/race/trk_HandlerRegistry.h"

namespace {

// A line read as "%d": false when the file has ended or the line does not begin with a
// number.
bool ReadNumber(io_LineReader& reader, int* value) {
  if (!reader.HasMore()) return false;
  const char* line = reader.ReadLine();
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(line, &end, 10);
  if (end == line || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

trk_EventList::trk_EventList(const char* track, const char* listName, void* owner, int load)
    : m_pRegistry(trk_HandlerRegistry::Get()), m_pOwner(owner) {
  std::snprintf(m_Name, sizeof m_Name, "%s_%s", track, listName);
  std::snprintf(m_Path, sizeof m_Path, "tracks\\events\\%s.tce", m_Name);
  if (load) Load();
}

trk_EventList::~trk_EventList() { Clear(); }

void trk_EventList::Clear() {
  for (auto& [id, list] : m_Events) list->Free(true);
  m_Events.clear();
}

void trk_EventList::Load() {
  Clear();
  io_Stream* stream = fs_FileSystem::Get().Open(m_Path);
  m_Found = stream != nullptr;
  if (stream == nullptr) return;
  io_LineReader reader(stream);
  Read(reader, m_Path);
}

bool trk_EventList::Read(io_LineReader& reader, const char* label) {
  // mend: the counts were trusted and lines went into a 208-byte buffer, so a file that
  // ended early was read on past its end and a longer line ran over the buffer or was
  // split into a second, wrong string. Such a file is damaged: reading stops at the
  // damage and the whole events read before it stay.
  int count = 0;
  if (!ReadNumber(reader, &count) || count < 0) {
    std::fprintf(stderr, "Event list %s: no event count\n", label);
    return false;
  }
  for (int e = 0; e < count; ++e) {
    int id = 0;
    int n = 0;
    if (!ReadNumber(reader, &id) || !ReadNumber(reader, &n) || n < 0) {
      std::fprintf(stderr, "Event list %s: event %d of %d has no number or string count\n", label, e + 1, count);
      return false;
    }
    auto* strings = new trk_StringList;
    for (int i = 0; i < n; ++i) {
      const char* line = reader.HasMore() ? reader.ReadLine() : nullptr;
      if (line == nullptr || line[0] == '\0' || Str_Length(line) > kMaxLine) {
        std::fprintf(stderr, "Event list %s: event %d ends early or holds a string over %d characters\n", label, id,
                    kMaxLine);
        strings->Free(true);
        return false;
      }
      strings->Append(line);
    }
    // A number met before keeps its first event.
    if (!m_Events.emplace(id, strings).second) strings->Free(true);
  }
  return true;
}

const trk_StringList* trk_EventList::Get(int id) const {
  const auto found = m_Events.find(id);
  return found == m_Events.end() ? nullptr : found->second;
}

int trk_EventList::Fire(void* context, int id, int value) const {
  const trk_StringList* strings = Get(id);
  if (strings == nullptr) return 0;
  for (int i = 0; i < strings->Count(); ++i) m_pRegistry->Dispatch(context, m_pOwner, id, strings->At(i), value);
  return 1;
}

int trk_EventList::FindId(const char* text) const {
  for (const auto& [id, strings] : m_Events) {
    for (int i = 0; i < strings->Count(); ++i) {
      if (Str_CompareNoCase(strings->At(i), text) == 0) return id;
    }
  }
  return -1;
}

void trk_EventList::AddString(int id, const char* text) {
  trk_StringList*& strings = m_Events[id];
  if (strings == nullptr) strings = new trk_StringList;
  strings->Append(text);
}
