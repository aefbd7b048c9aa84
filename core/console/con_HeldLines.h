// The developer command "at FRAME LINE": holds a console line until display frame FRAME
// (frames counted as the headless frame list counts them: the field shown, from 0 at
// boot), so that a run without a person can pause, choose menu rows or switch the
// autopilot at a chosen picture. The line's words are joined with single spaces.
//
// Held lines are released by ReleaseDue, which the frame tick's input step and every
// modal loop (through con_Console::Execute) call once a frame: each line whose frame has
// come is taken off the list, in the order the lines were held, queued on the command
// buffer and run. A released line may itself run a loop that releases further lines.
#pragma once

#include <cstdint>

class con_HeldLines {
 public:
  static constexpr int kMaxLines = 16;
  static constexpr int kMaxLineLength = 255;

  // The frame count the lines wait for; the machine's field count by default.
  using FrameSource = std::uint64_t (*)();

  // "at FRAME LINE..."; a malformed frame, a missing line, a line over 255 characters
  // or a full list is refused with a message, nothing held.
  static int CmdAt(int argc, char** argv);
  // Queues and runs every line whose frame has come; the number released.
  static int ReleaseDue();
  static int HeldCount() { return s_Count; }
  // Tests: a frame source of their own (null: the machine's field count).
  static void SetFrameSource(FrameSource source);
  // host: forgets the previous machine's lines. Called by con_Console::StartUp.
  static void StartUp();

 private:
  struct Line {
    std::uint64_t frame;
    char text[kMaxLineLength + 1];
  };
  static Line s_Lines[kMaxLines];
  static int s_Count;
  static FrameSource s_Source;
};
