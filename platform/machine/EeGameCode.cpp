#include "platform/machine/EeGameCode.h"

#include "platform/machine/ConsoleThreadLocal.h"

namespace host {

namespace {

thread_local int t_hostDepth = 0;  // open HostCodeScopes since the innermost game scope
thread_local int t_gameDepth = 0;  // open EeGameCodeScopes

// Both describe the console thread that runs: they follow it from fiber to fiber.
[[maybe_unused]] const bool kFollowed = FollowConsoleThread([] { return &t_hostDepth; }) &&
                       FollowConsoleThread([] { return &t_gameDepth; });

}  // namespace

HostCodeScope::HostCodeScope() noexcept { ++t_hostDepth; }
HostCodeScope::~HostCodeScope() { --t_hostDepth; }

EeGameCodeScope::EeGameCodeScope() noexcept : m_savedHostDepth(t_hostDepth) {
  t_hostDepth = 0;
  ++t_gameDepth;
}

EeGameCodeScope::~EeGameCodeScope() {
  --t_gameDepth;
  t_hostDepth = m_savedHostDepth;
}

bool InEeGameCode() { return t_gameDepth > 0 && t_hostDepth == 0; }

}  // namespace host
