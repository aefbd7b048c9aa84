// Who is allocating: the question the game's operator new asks (core/memory/mem_New.cpp).
// Game code of the main processor allocates from the game's heap in console memory;
// everything else (the machine's own code, also when it runs on a main-processor
// thread, the I/O processor's threads, host threads, the test framework) uses the
// host's allocator.
//
// Whose code runs is kept per host thread by two scopes:
// - EeGameCodeScope: game code that the machine calls, the entry of a main-processor
//   thread and the game's interrupt, DMA and alarm handlers. A handler counts as game
//   code on whichever host thread runs it (the thread it interrupted, or the driver
//   while no console thread of the main processor runs code).
// - HostCodeScope: the machine's own code. Every kernel call holds one for its whole
//   length (the machine's lock carries one), and every host-layer call that game code
//   makes directly (hardware registers, the console libraries: DMA, GS, debug console,
//   CD, ...) opens one at its entry, before it builds a container or schedules an
//   event. Event callbacks (host::ScheduleEvent) are delivered inside a kernel call
//   or by the driver, so they run in host scope too.
// Scopes nest: a game handler that a kernel call runs suspends the call's host scopes
// until it returns, and a host call made from the handler opens its own.
#pragma once

namespace host {

class HostCodeScope {
 public:
  HostCodeScope() noexcept;
  ~HostCodeScope();
  HostCodeScope(const HostCodeScope&) = delete;
  HostCodeScope& operator=(const HostCodeScope&) = delete;
};

class EeGameCodeScope {
 public:
  EeGameCodeScope() noexcept;
  ~EeGameCodeScope();
  EeGameCodeScope(const EeGameCodeScope&) = delete;
  EeGameCodeScope& operator=(const EeGameCodeScope&) = delete;

 private:
  int m_savedHostDepth;
};

// True when the calling host thread runs main-processor game code: inside an
// EeGameCodeScope with no HostCodeScope opened since.
bool InEeGameCode();

}  // namespace host
