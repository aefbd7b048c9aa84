/*
 * Held lines live in a fixed array of up to 16 records in hold order, each a joined text and the
 * frame it waits for. CmdAt appends a record; ReleaseDue takes due records out, shifting the rest
 * down, and hands each to the command buffer. StartUp resets the count and the frame source
 * without touching the text.
 */
#include "core/console/con_HeldLines.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/console/con_CommandBuffer.h"
#include "core/console/con_Refusals.h"
#include "platform/machine/Machine.h"

con_HeldLines::Line con_HeldLines::s_Lines[kMaxLines];
int con_HeldLines::s_Count = 0;
con_HeldLines::FrameSource con_HeldLines::s_Source = nullptr;

namespace {

// The default frame source, used whenever no test source is set.
std::uint64_t MachineFrame() { return host::FieldCount(); }

}  // namespace

void con_HeldLines::StartUp() {
  s_Count = 0;
  s_Source = nullptr;
}

void con_HeldLines::SetFrameSource(FrameSource source) { s_Source = source; }

int con_HeldLines::CmdAt(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long long frame = argc >= 3 ? std::strtoull(argv[1], &end, 10) : 0;
  // strtoull accepts a leading minus and wraps it to a huge value, so a leading '-' is refused
  // here. end == argv[1] means no digits, and *end != '\0' means text after them.
  if (argc < 3 || end == argv[1] || *end != '\0' || argv[1][0] == '-') {
    Con_Refuse("usage: at FRAME LINE (FRAME a display frame from 0)");
    return 0;
  }
  if (s_Count == kMaxLines) {
    Con_Refuse("at: %d lines are held already; '%s' is not held", kMaxLines, argv[2]);
    return 0;
  }
  Line& line = s_Lines[s_Count];
  std::size_t used = 0;
  for (int w = 2; w < argc; ++w) {
    const std::size_t n = std::strlen(argv[w]);
    // The check counts the joining space and runs before any copy, so text never overflows. The
    // slot is only claimed by ++s_Count below, so a refused line leaves nothing held.
    if (used + n + (w > 2 ? 1 : 0) > static_cast<std::size_t>(kMaxLineLength)) {
      Con_Refuse("at: the line is longer than %d characters and is not held", kMaxLineLength);
      return 0;
    }
    if (w > 2) line.text[used++] = ' ';
    std::memcpy(line.text + used, argv[w], n);
    used += n;
  }
  line.text[used] = '\0';
  line.frame = frame;
  ++s_Count;
  return 0;
}

int con_HeldLines::ReleaseDue() {
  if (s_Count == 0) return 0;
  const std::uint64_t now = (s_Source != nullptr ? s_Source : &MachineFrame)();
  int released = 0;
  // i stays put after a release because the next line shifts into slot i, which keeps the hold
  // order.
  for (int i = 0; i < s_Count;) {
    if (s_Lines[i].frame > now) {
      ++i;
      continue;
    }
    // Off the list before it runs: the line may run a loop that releases again.
    char text[kMaxLineLength + 1];
    // The slot is copied out because the shift below overwrites it.
    std::memcpy(text, s_Lines[i].text, sizeof text);
    for (int j = i + 1; j < s_Count; ++j) s_Lines[j - 1] = s_Lines[j];
    --s_Count;
    con_CommandBuffer::Get()->Add(text);
    con_CommandBuffer::Get()->ExecuteAll();
    ++released;
  }
  return released;
}
