#include "core/console/con_Refusals.h"

#include <cstdarg>
#include <cstdio>

namespace {

int s_Refusals = 0;

}  // namespace

void Con_Refuse(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  // The standard output is written through its buffer: what the run printed before the
  // refusal goes out first, so that the two streams read in order where they meet.
  std::fflush(stdout);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  ++s_Refusals;
}

int Con_RefusalCount() { return s_Refusals; }

void Con_ForgetRefusals() { s_Refusals = 0; }
