// One action of a control scheme tied to one logical control of the pad in a port. The
// binding remembers the last value it read and the control's kind (digital or analog)
// as the pad manager reported it when asked.
#pragma once

class inp_PadBinding {
 public:
  // The control number that reads 0.0 on every pad: "no control" in the layouts.
  static constexpr int kNone = 36;

  // Stores port and control and caches the control's kind from the pad manager.
  void Set(int port, int control);
  // The control's value through the pad manager; stored and returned.
  float Value();
  // The control's kind read again; stored and returned.
  int RefreshKind();
  int Pressed() const;
  int Released() const;

  int Port() const { return m_Port; }
  int Control() const { return m_Control; }
  int Kind() const { return m_Kind; }
  float LastValue() const { return m_Value; }

 private:
  int m_Port = 0;
  int m_Control = -1;  // none
  float m_Value = 0.0f;
  int m_Kind = 0;
};
