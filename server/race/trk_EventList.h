// A track's numbered events: the things that happen at fixed places on a track (the
// computer drivers' behaviour changes, the timing lines, camera cuts, sound cues,
// driving-aid hints). Each event is a list of command strings, a handler name, a blank
// and the handler's arguments ("ai s3", "lap sf", "cam +4"); firing an event by number
// hands every string to its handler (trk_HandlerRegistry). Event numbers are points of
// the curve the list belongs to.
//
// File "tracks\events\<track>_<list>.tce", text, one item a line: the number of events;
// then per event its number, the number n of its strings and the n strings. A string is
// at most 207 characters. When a number occurs twice, the first event is kept.
#pragma once

#include <map>

#include "server/race/trk_StringList.h"

class io_LineReader;
class trk_HandlerRegistry;

class trk_EventList {
 public:
  // The longest command string a file may hold.
  static constexpr int kMaxLine = 207;

  // name = track + "_" + listName, path = "tracks\events\" + name + ".tce"; the owner
  // is handed to every handler call. Reads the file when load is non-zero.
  trk_EventList(const char* track, const char* listName, void* owner, int load);
  trk_EventList(const trk_EventList&) = delete;
  trk_EventList& operator=(const trk_EventList&) = delete;
  // Frees every event's list.
  ~trk_EventList();

  // Empties the events and reads the file; a missing file leaves them empty.
  void Load();
  // Reads the events of an open file (the reader owns the stream). A file that ends
  // before its count says, or holds a number that is not one, a negative string count
  // or a string over 207 characters, is damaged: reading stops there with a message on
  // stderr naming label and the events read before stay; false.
  bool Read(io_LineReader& reader, const char* label);

  // The strings of event id, or null.
  const trk_StringList* Get(int id) const;
  // Hands every string of event id to its handler (with context, this list's owner, id
  // and value): 1, or 0 when the list has no such event.
  int Fire(void* context, int id, int value) const;
  // The lowest event number whose strings hold text (without regard to case), or -1.
  int FindId(const char* text) const;
  // Appends a copy of text to event id, making the event when it has none.
  void AddString(int id, const char* text);

  const char* GetName() const { return m_Name; }
  // The owner handed to every handler (the curve the list belongs to).
  void* Owner() const { return m_pOwner; }
  const char* GetPath() const { return m_Path; }
  // Whether the last Load found the file (a list without an event it must have is then
  // refused naming the file as missing or as lacking it).
  bool Found() const { return m_Found; }
  int EventCount() const { return static_cast<int>(m_Events.size()); }
  const std::map<int, trk_StringList*>& Events() const { return m_Events; }

 private:
  void Clear();

  char m_Name[64];
  char m_Path[256];
  std::map<int, trk_StringList*> m_Events;
  trk_HandlerRegistry* m_pRegistry;
  void* m_pOwner;
  bool m_Found = false;
};
