// Who is allocating: the question the game's operator new asks (core/mem_New.cpp).
// Game code on a main-processor thread allocates from the game's heap in console
// memory; everything else (the host layer, also when it runs on a main-processor
// thread inside a kernel call, the I/O processor's threads, host threads, the test
// framework) uses the host's allocator.
#pragma once

namespace host {

// True when the calling host thread runs console code of the main processor and is
// not inside the machine's own code.
bool InEeGameCode();

}  // namespace host
