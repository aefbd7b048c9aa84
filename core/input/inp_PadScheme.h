// Driving with a pad: 22 bindings laid out by the pad's terminal ID (7 analog, 4 digital;
// 2, the twist pad, binds nothing), and again whenever the port's pad changes type.
//
// Bindings: 0 steer left, 1 steer right, 2 and 3 throttle and brake (the fallback), 4
// the sixth value (5 when 4 reads 0.0), 6 and 7 throttle and brake (first choice), 8, 9
// and 10 flags 0x10, 0x20 and 0x40, 11 held view, 12 previous view, 13 pause, 14 pit
// request, 17 pit board down, 18 up, 19 and 20 select; 15, 16 and 21 are bound and
// never read.
#pragma once

#include "core/input/inp_ControlScheme.h"
#include "core/input/inp_PadBinding.h"

class inp_PadScheme : public inp_ControlScheme {
 public:
  static constexpr int kBindings = 22;

  // Every binding at none; layout type[port] = 7 and the layout for 7.
  explicit inp_PadScheme(int port);
  void Update(int objectId) override;
  int IsConnected() override;
  // Lays the bindings out for the type and records it as layout type[port]; a type
  // without a layout only records it.
  virtual void SetLayout(int deviceType);

  int Port() const { return m_Port; }
  int LayoutType() const { return m_LayoutType[m_Port]; }
  inp_PadBinding& Binding(int i) { return m_Bindings[i]; }

 protected:
  // Steps 1 and 2 of a frame: the layout check, the steering and its flags.
  float ReadSteering(int& flags);
  // The frame's tail after the record: views, held view, pit request, pit board (with
  // the second select button or not) and pause.
  void PlayerActions(bool secondSelect);

  int m_Port;
  int m_LayoutType[2] = {};
  inp_PadBinding m_Bindings[kBindings];
};
