/*
 * Raises device faults as exceptions carrying printf-formatted text, hands caught ones to
 * host::Fault, and prints each distinct not-modelled message once on the error stream.
 */
#include "platform/devices/DeviceFault.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/machine/Machine.h"

namespace host {

void DeviceFault(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Text longer than 511 characters is cut off.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  throw DeviceFaultError(text);
}

// Passing the text through "%s" keeps any "%" in it from being read as a format.
void ReportDeviceFault(const DeviceFaultError& fault) { host::Fault("%s", fault.what()); }

void ReportUnhandledOnce(const std::string& text) {
  static std::mutex lock;
  static std::set<std::string> seen;
  std::lock_guard<std::mutex> guard(lock);
  // Each distinct text is printed once, under a lock shared by all callers; the set of seen texts
  // only grows.
  if (seen.insert(text).second) std::fprintf(stderr, "host: not modelled: %s\n", text.c_str());
}

}  // namespace host
