#include "core/console/con_Refusals.h"

#include <cstdarg>
#include <cstdio>

namespace {

int s_Refusals = 0;

}  // namespace

void Con_Refuse(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
  ++s_Refusals;
}

int Con_RefusalCount() { return s_Refusals; }

void Con_ForgetRefusals() { s_Refusals = 0; }
