// host: the module file "iop/sonra.irx" on the disc stands for this module's entry. The
// registration is made before the program runs (a static object: it only fills the
// host's module registry, no kernel call and no console memory), and every program
// that links the sound client keeps it (the sound client's link options name the
// symbol below).
#include "platform/modload/ModuleRegistry.h"
#include "sonra/SndModule.h"

extern "C" {
extern const int sonra_ModuleFile;
const int sonra_ModuleFile = 1;
}

namespace {

struct Registration {
  Registration() { host::RegisterIopModule("sonra.irx", SndModule_Start); }
};
const Registration g_Registration;

}  // namespace
