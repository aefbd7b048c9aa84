// Host-thread-local state that describes the console thread a host thread runs (who
// is allocating, scope depths). In virtual time several console threads share one
// host thread as fibers (platform/machine/Fiber.h), so each such variable is saved and
// restored with the fiber at every switch. A module registers its variable once,
// before any machine runs (a namespace-scope initialiser does).
#pragma once

namespace host {

// address returns the calling host thread's instance of the variable. False when the
// table is full (a build error in practice: raise its size).
bool FollowConsoleThread(int* (*address)());

}  // namespace host
