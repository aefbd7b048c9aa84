/*
 * Keeps the one track list behind a file-scope pointer: Get builds it from "tracks\" on first
 * call, and Destroy deletes it.
 */
#include "server/race/info_TrackList.h"

namespace {
info_TrackList* s_pList = nullptr;
}  // namespace

info_TrackList* info_TrackList::Get() {
  if (s_pList == nullptr) s_pList = new info_TrackList;
  return s_pList;
}

void info_TrackList::Destroy() {
  delete s_pList;
  s_pList = nullptr;
}

void info_TrackList::StartUp() { s_pList = nullptr; }

info_TrackList::info_TrackList() { Build("tracks\\"); }
