// One action of a control scheme tied to one logical control of a USB steering wheel. The
// binding remembers the last value it read and the control's kind (digital or analog)
// as the wheel manager reported it when asked.
#pragma once

class inp_WheelBinding {
 public:
  // The control numbers that read 0.0 on each wheel type: "no control" in the layouts.
  static constexpr int kNone17 = 12;
  static constexpr int kNone18 = 24;

  // Stores wheel and control and caches the control's kind from the wheel manager.
  void Set(int wheel, int control);
  // The control's value through the wheel manager; stored and returned.
  float Value();
  // The control's kind read again; stored and returned.
  int RefreshKind();
  int Pressed() const;
  int Released() const;

  int Wheel() const { return m_Port; }
  int Control() const { return m_Control; }
  int Kind() const { return m_Kind; }
  float LastValue() const { return m_Value; }

 private:
  int m_Port = 0;
  int m_Control = -1;  // none
  float m_Value = 0.0f;
  int m_Kind = 0;
};
