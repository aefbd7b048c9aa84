/*
 * Holds the one installed scheme host in a file-local pointer, null until Set.
 */
#include "core/input/inp_SchemeHost.h"

namespace {

inp_SchemeHost* s_pHost = nullptr;

}  // namespace

inp_SchemeHost* inp_SchemeHost::Get() { return s_pHost; }

void inp_SchemeHost::Set(inp_SchemeHost* host) { s_pHost = host; }
