// The call game code makes while it waits for a person to press a pad button (the front
// end reading its pads). On the console someone can always pick up a pad; a run whose
// pads nothing can work (headless, with no input script: the start routine marks it,
// MachineOptions::stopWhenPadsAwaited) would wait for ever, so such a run stops
// kPadWaitSeconds of machine time after its first wait, with kExitNobodyAtThePads and a
// message naming the options that drive a run. Anywhere else the call does nothing.
#pragma once

namespace host::pad {
inline constexpr double kPadWaitSeconds = 10.0;
}  // namespace host::pad

void host_AwaitPadPress();
