// The scheme of a demonstration or attract run: the release of any pad button of the
// port, either pressure control 22 or 23 above 0.1, or the release of any button of the
// wheel with the port's number ends the session. Nothing is sent.
#pragma once

#include "core/input/inp_ControlScheme.h"

class inp_PadRawScheme : public inp_ControlScheme {
 public:
  // Stores the port and resets its pad.
  explicit inp_PadRawScheme(int port);
  void Update(int objectId) override;
  int IsConnected() override { return 1; }
  int Port() const { return m_Port; }

 private:
  int m_Port;
  [[maybe_unused]] int m_LayoutType[2] = {};  // a layout word per port; this scheme binds nothing
};
