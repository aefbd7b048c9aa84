/*
 * Keeps one process-wide registry of track-event handlers, made lazily by Get. Dispatch picks a
 * handler by the first word of a command string, with names compared without regard to case.
 */
#include "server/race/trk_HandlerRegistry.h"

#include <cctype>

namespace {

trk_HandlerRegistry* s_pRegistry = nullptr;

void Debug(void*, void*, int, const char*, int) {}

}  // namespace

// Lowercased characters are compared over the shorter length, then the shorter wins: "AI" equals
// "ai", and "ai" sorts before "ai2".
bool trk_HandlerRegistry::NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

trk_HandlerRegistry::trk_HandlerRegistry() { Register("debug", Debug); }

trk_HandlerRegistry* trk_HandlerRegistry::Get() {
  if (s_pRegistry == nullptr) s_pRegistry = new trk_HandlerRegistry;
  return s_pRegistry;
}

// The pointer is nulled so a later Get builds a fresh registry.
void trk_HandlerRegistry::Destroy() {
  delete s_pRegistry;
  s_pRegistry = nullptr;
}

// Only drops the pointer; nothing is deleted.
void trk_HandlerRegistry::ForgetMachine() { s_pRegistry = nullptr; }

// emplace does nothing when an equivalent name exists, so the first registration wins.
void trk_HandlerRegistry::Register(const char* name, trk_Handler handler) { m_Handlers.emplace(name, handler); }

void trk_HandlerRegistry::Dispatch(void* context, void* owner, int id, const char* text, int value) const {
  const std::string_view whole(text);
  // For "lap sf" the blank is at 3: key "lap", and the handler gets "sf". The transparent
  // comparator looks up the string_view without building a key.
  const std::size_t blank = whole.find(' ');
  if (blank == std::string_view::npos) return;
  const auto found = m_Handlers.find(whole.substr(0, blank));
  if (found == m_Handlers.end()) return;
  found->second(context, owner, id, text + blank + 1, value);
}
