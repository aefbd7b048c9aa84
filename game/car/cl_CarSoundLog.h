// What the client cars hand the sound module: the commands with their first two words,
// the contact reports and the last car state, kept in order for the tests (the sound
// module's interface is being built beside this; the cars reach it only through here).
#pragma once

#include <cstdint>
#include <vector>

#include "game/car/cl_CarState.h"

class cl_CarSoundLog {
 public:
  struct Entry {
    int command;
    std::int32_t a, b;
  };
  static cl_CarSoundLog& Get();
  // host: forgets the previous machine's log (it lay in that machine's memory).
  static void ForgetMachine();

  void Command(int command, std::int32_t a, std::int32_t b);
  void Contact(const std::int32_t (&report)[8]);
  void SetCarState(const cl_SoundState& state);
  void Clear();

  const std::vector<Entry>& Commands() const { return m_Commands; }
  const std::vector<std::vector<std::int32_t>>& Contacts() const { return m_Contacts; }
  const cl_SoundState& LastState() const { return m_State; }
  int StatesSent() const { return m_States; }

 private:
  static constexpr std::size_t kKept = 256;
  std::vector<Entry> m_Commands;
  std::vector<std::vector<std::int32_t>> m_Contacts;
  cl_SoundState m_State{};
  int m_States = 0;
};
