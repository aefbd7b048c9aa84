// The race rules: the flags and penalties of a race (jump starts, blue and yellow flags,
// cutting the track, driving the wrong way, debris), checked one car a frame. The server
// owns one, made with it; the application's frame tick calls Tick once a frame.
//
// The checks themselves belong to the race flow, which is not part of the program yet:
// the rules are bound to the server, reset and ticked, and check nothing.
#pragma once

class vantrasv_Server;

class race_Rules {
 public:
  race_Rules() = default;
  race_Rules(const race_Rules&) = delete;
  race_Rules& operator=(const race_Rules&) = delete;

  // Binds the server for the session; no checks are on.
  void Start(vantrasv_Server* server);
  // Once a frame.
  void Tick();
  // The rules start again, disabled for a second (60 ticks): "Rules reset, disabled for
  // 1 sec" on the debug channel.
  void Reset();
  // A car's wrong-way warning off (disable 1) or on (0).
  void ReverseDisable(int carId, int disable) {}

  vantrasv_Server* Server() const { return m_pServer; }
  int Checks() const { return m_Checks; }
  int DisabledTicks() const { return m_DisabledTicks; }

 private:
  vantrasv_Server* m_pServer = nullptr;
  int m_Checks = 0;
  int m_DisabledTicks = 0;
  float m_EndTime = 0.0f;
};
