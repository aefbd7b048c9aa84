// Watching with a pad: eight bindings (0 and 1 next view, 2 previous view, 3 to 6 ask
// for the next or previous car in race order and in road order, 7 pause), laid out for
// the analog and digital pads; the twist pad binds nothing. No control record is sent.
// The port is the player index.
#pragma once

#include "core/input/inp_ControlScheme.h"
#include "core/input/inp_PadBinding.h"

class inp_PadViewScheme : public inp_ControlScheme {
 public:
  static constexpr int kBindings = 8;

  // Layout type[port] = 7 and the view layout for 7.
  explicit inp_PadViewScheme(int port);
  void Update(int objectId) override;
  int IsConnected() override;
  // Lays the bindings out for the type and records it; other types only record it.
  void SetLayout(int deviceType);
  int Port() const { return m_Port; }

 private:
  int m_Port;
  int m_LayoutType[2] = {};
  inp_PadBinding m_Bindings[kBindings];
};
