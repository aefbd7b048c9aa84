// Device faults of the graphics-path models (DMA, VIF, vector units, GIF).
//
// A model that meets something the console would turn into a stray access or a hang
// (a chain tag outside console memory, a microprogram start where nothing was
// uploaded, an invalid VIF code) stops with a report that names what it was doing.
// Inside the models the report travels as a DeviceFaultError, so that no model goes on
// with half-done state; the entry points (register writes, DMA steps run as machine
// events, library calls) catch it with CatchDeviceFault and hand it to host::Fault,
// which prints the report and stops the machine with status 4.
#pragma once

#include <stdexcept>
#include <string>

namespace host {

class DeviceFaultError : public std::runtime_error {
 public:
  explicit DeviceFaultError(const std::string& text) : std::runtime_error(text) {}
};

[[noreturn]] void DeviceFault(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports a fault caught at a model's entry point; see above.
void ReportDeviceFault(const DeviceFaultError& fault);

template <class F>
void CatchDeviceFault(F&& body) {
  try {
    body();
  } catch (const DeviceFaultError& fault) {
    ReportDeviceFault(fault);
  }
}

// Reports once per distinct text a register or mode that a model does not handle
// (on the error stream; the model then goes on as described where it is called).
void ReportUnhandledOnce(const std::string& text);

}  // namespace host
