// Driving with a pad in the pad's own layout: the analog pad (ID 7) is laid out fully,
// the digital and twist pads (IDs 4 and 2) keep only the pit board and the unread
// bindings. Bindings 5 and 20 are never laid out here and keep what the pad scheme's
// constructor set. Records carry mode 2, and the pit board is selected by binding 19
// alone.
#pragma once

#include "core/input/inp_PadScheme.h"

class inp_AutoPadScheme : public inp_PadScheme {
 public:
  // As the pad scheme, then the layout for the pad now in the port.
  explicit inp_AutoPadScheme(int port);
  void Update(int objectId) override;
  void SetLayout(int deviceType) override;
};
