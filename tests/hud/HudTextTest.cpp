// The time printers, the session clock's text, the lap timer, the display mode and the
// debug sink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_DirectorBar.h"
#include "hud/hud_GaugePanel.h"
#include "hud/hud_SessionClock.h"
#include "hud/hud_TimeFormat.h"
#include "tests/hud/HudTestMachine.h"

namespace {

// Formats ms in the given form into a 32-byte buffer and returns it as a string, so each case
// below needs one comparison.
std::string Form(hud_TimeForm form, int ms) {
  char text[32];
  hud_FormatTime(text, sizeof text, form, ms);
  return text;
}

}  // namespace

TEST(HudTime, PrintersWrapAtAnHourAndSignNegativeTimes) {
  struct Case {
    hud_TimeForm form;
    int ms;
    const char* text;
  };
  // Times wrap at an hour, so 3661001 ms (1 h 1 min 1.001 s) prints 1:01.001 and 3600000 prints
  // 0.000. The most negative int keeps its sign: 2147483648 mod 3600000 is 1883648 ms, which is 31
  // min 23.648 s. The tenths form truncates rather than rounds (5678 gives 5.6, 60099 gives
  // 1:00.0). The stopwatch form pads each field with zeros.
  const Case cases[] = {
      {hud_kTime, 0, "0.000"},          {hud_kTime, 5678, "5.678"},         {hud_kTime, 59999, "59.999"},
      {hud_kTime, 60000, "1:00.000"},   {hud_kTime, 83456, "1:23.456"},     {hud_kTime, 3600000, "0.000"},
      {hud_kTime, 3661001, "1:01.001"}, {hud_kTime, -1500, "-1.500"},       {hud_kTime, -61001, "-1:01.001"},
      {hud_kTime, -2147483647 - 1, "-31:23.648"},
      {hud_kTimeBracketed, 83456, "(1:23.456)"}, {hud_kTimeBracketed, 5678, "(5.678)"},
      {hud_kTimeBracketed, -5678, "(-5.678)"},
      {hud_kTimeTenths, 83456, "1:23.4"},      {hud_kTimeTenths, 5678, "5.6"}, {hud_kTimeTenths, 60099, "1:00.0"},
      {hud_kStopwatch, 0, "000"},              {hud_kStopwatch, 999, "999"},   {hud_kStopwatch, 1000, "01:000"},
      {hud_kStopwatch, 61001, "01:01:001"},    {hud_kStopwatch, -999, "-999"},
  };
  for (const Case& c : cases) EXPECT_EQ(Form(c.form, c.ms), c.text) << c.ms;
}

TEST(HudTime, SessionClockAndLapTimer) {
  char text[32];
  // A start of -1 shows the zero clock whatever the current time is. An elapsed 75250 ms shows as
  // minutes.seconds:ms (01.15:250), and a full hour wraps back to zero.
  hud_SessionClock::Format(text, sizeof text, -1, 123456);
  EXPECT_STREQ(text, "00.00:000");
  hud_SessionClock::Format(text, sizeof text, 1000, 1000 + 75250);
  EXPECT_STREQ(text, "01.15:250");
  hud_SessionClock::Format(text, sizeof text, 1000, 1000 + 3600000);
  EXPECT_STREQ(text, "00.00:000");
  // A lap time of 0 prints dashes, and a negative time gets a leading minus.
  hud_GaugePanel::FormatLapTime(text, sizeof text, 0);
  EXPECT_STREQ(text, "--.--:---");
  hud_GaugePanel::FormatLapTime(text, sizeof text, -1500);
  EXPECT_STREQ(text, "-00.01:500");
  hud_GaugePanel::FormatLapTime(text, sizeof text, 83456);
  EXPECT_STREQ(text, "01.23:456");
}

namespace {

// Counts its own destruction through the caller's counter. It also points the panel's tint pointer
// at its own field, so the colour that SetHudColour passes on can be read back.
struct TestHud : hud_GaugePanel {
  explicit TestHud(int* deletions) : hud_GaugePanel(1000), m_pDeletions(deletions) { m_pTint = &tint; }
  ~TestHud() override { ++*m_pDeletions; }
  int* m_pDeletions;
  std::uint32_t tint = 0;
};

// Must point at a live vector whenever Sink can be called.
std::vector<std::string>* s_Messages = nullptr;
// Records each message as "channel:text".
void Sink(int channel, const char* text) { s_Messages->push_back(std::to_string(channel) + ":" + text); }

}  // namespace

TEST(HudDisplayMode, ModesSwitchTheHudAndTheDirectorStrip) {
  RunHudMachine([] {
    hud_DisplayMode* mode = hud_DisplayMode::Get();
    // Without a HUD every operation works and shows nothing.
    mode->SetMode(2);
    mode->SetHudColour(0x11223344);
    EXPECT_FALSE(mode->IsHudShown());
    int deletions = 0;
    TestHud* hud = new TestHud(&deletions);
    mode->SetHud(hud);
    EXPECT_TRUE(mode->IsHudShown());
    mode->SetHudColour(0x11223344);
    EXPECT_EQ(hud->tint, 0x11223344u);
    // Mode 1 toggles a switched-off state. While the HUD is switched off, modes 2 and 3 neither
    // show it nor create the director strip; a second mode 1 shows it again.
    mode->SetMode(1);
    EXPECT_FALSE(mode->IsHudShown());
    mode->SetMode(2);
    EXPECT_FALSE(mode->IsHudShown()) << "switched off survives mode 2";
    mode->SetMode(3);
    EXPECT_EQ(mode->DirectorStrip(), nullptr) << "switched off: no strip";
    mode->SetMode(1);
    EXPECT_TRUE(mode->IsHudShown()) << "mode 1 twice shows it again";
    // Mode 3 creates the director strip and hides the HUD; mode 2 removes the strip and shows the
    // HUD.
    mode->SetMode(3);
    EXPECT_NE(mode->DirectorStrip(), nullptr);
    EXPECT_FALSE(mode->IsHudShown());
    mode->SetMode(2);
    EXPECT_EQ(mode->DirectorStrip(), nullptr);
    EXPECT_TRUE(mode->IsHudShown());
    mode->HideHud();
    EXPECT_FALSE(mode->IsHudShown());
    EXPECT_EQ(mode->ShowHud(), 1);
    // Replacing the HUD deletes the previous one. Destroy deletes the current one, and the next
    // Get returns an instance with no HUD.
    mode->SetHud(new TestHud(&deletions));
    EXPECT_EQ(deletions, 1) << "a new HUD deletes the one before";
    hud_DisplayMode::Destroy();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(hud_DisplayMode::Get()->Hud(), nullptr);
  });
}

TEST(HudDebug, PrintsNothingButFeedsAChannelsSink) {
  std::vector<std::string> messages;
  s_Messages = &messages;
  // Channel 0 never has a sink, channel 9 is out of range, and channel 3's sink is removed before
  // "gone". Only "director cut" reaches the vector.
  hud_DebugPrintf(0, "lost %d", 1);
  hud_SetDebugSink(3, Sink);
  hud_DebugPrintf(0, "rules %d", 2);
  hud_DebugPrintf(3, "director %s", "cut");
  hud_DebugPrintf(9, "out of range");
  hud_SetDebugSink(3, nullptr);
  hud_DebugPrintf(3, "gone");
  EXPECT_EQ(messages, std::vector<std::string>{"3:director cut"});
  s_Messages = nullptr;
}
