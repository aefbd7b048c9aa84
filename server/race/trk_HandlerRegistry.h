// The registry of track-event handlers by name. A track event's command strings are
// each a handler name, a blank and the handler's arguments ("ai s3", "lap sf"); firing
// the event hands every string to the handler registered under its first word.
//
// Names are compared without regard to case and are unique so; a second registration
// under a name already present is ignored. The registry keeps the caller's name
// string, which must outlive it. It starts with "debug", which does nothing.
#pragma once

#include <map>
#include <string_view>

// A handler: (context, owner, event id, argument text, value).
using trk_Handler = void (*)(void* context, void* owner, int id, const char* arguments, int value);

class trk_HandlerRegistry {
 public:
  // The registry, made on first use with "debug".
  static trk_HandlerRegistry* Get();
  // Deletes it (program exit).
  static void Destroy();
  // host: forgets the previous machine's registry (its memory went with that machine).
  static void ForgetMachine();

  // Adds the handler unless the name is present (in any case).
  void Register(const char* name, trk_Handler handler);
  // Hands text to the handler of its first word: the word runs up to the first blank;
  // the handler gets the text after that blank. A text without a blank, or whose first
  // word has no handler, does nothing. text is not changed.
  void Dispatch(void* context, void* owner, int id, const char* text, int value) const;

  int Count() const { return static_cast<int>(m_Handlers.size()); }

 private:
  struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  trk_HandlerRegistry();

  std::map<const char*, trk_Handler, NoCaseLess> m_Handlers;
};
