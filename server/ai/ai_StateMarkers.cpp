#include "server/ai/ai_StateMarkers.h"

void ai_StateMarkers::Load(vantrasv_Server* server) { Free(); }

void ai_StateMarkers::Free() {
  for (ai_Section* section : m_Sections) delete section;
  std::vector<ai_Section*>().swap(m_Sections);
  std::vector<ai_WidthEntry>().swap(m_Widths);
}
