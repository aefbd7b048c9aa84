// The scheme of a car without a controller: every frame an all-zero control record.
#pragma once

#include "core/input/inp_ControlScheme.h"

class inp_NeutralScheme : public inp_ControlScheme {
 public:
  explicit inp_NeutralScheme(int port) : m_Port(port) {}
  // Message 15: the object id, then six zero words.
  void Update(int objectId) override;
  int IsConnected() override { return 1; }
  // Nothing to lay out.
  void SetLayout(int deviceType) {}
  int Port() const { return m_Port; }

 private:
  int m_Port;
};
