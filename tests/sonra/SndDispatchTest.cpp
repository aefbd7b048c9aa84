#include "sonra/SndModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sonra/SndCmdTable.h"
#include "sonra/snd_Protocol.h"

namespace {

std::vector<std::string> g_Log;

// Notes a run as "command:word0" (or "command" when the payload is null).
template <int N>
void Note(const std::int32_t* p) {
  g_Log.push_back(p ? std::to_string(N) + ":" + std::to_string(p[0]) : std::to_string(N));
}
template <int... N>
constexpr std::array<SndCmdStub, sizeof...(N)> MakeRecorders(std::integer_sequence<int, N...>) {
  return {&Note<N>...};
}
constexpr std::array<SndCmdStub, kSndCmdCount> kRecorders =
    MakeRecorders(std::make_integer_sequence<int, kSndCmdCount>{});

// Puts the recorders in the command table for its length.
class Recording {
 public:
  Recording() {
    for (int i = 0; i < kSndCmdCount; ++i) {
      saved_[i] = SndCmdTable[i];
      SndCmdTable[i] = kRecorders[i];
    }
    g_Log.clear();
  }
  ~Recording() {
    for (int i = 0; i < kSndCmdCount; ++i) SndCmdTable[i] = saved_[i];
  }

 private:
  SndCmdStub saved_[kSndCmdCount];
};

std::vector<std::string> Dispatch(int function, std::vector<std::int32_t> words, int size = -1) {
  // The data lands in a receive buffer of the module's size, as the link delivers it.
  static std::int32_t buffer[4000];
  std::fill(std::begin(buffer), std::end(buffer), 0);
  std::copy(words.begin(), words.end(), buffer);
  Recording recording;
  const void* answer = SndRpc_Dispatch(function, buffer, size < 0 ? static_cast<int>(4 * words.size()) : size);
  EXPECT_EQ(answer, &SndStatusWord);
  EXPECT_EQ(*static_cast<const std::int32_t*>(answer), 0);
  return g_Log;
}

using Log = std::vector<std::string>;

}  // namespace

// Function 74 runs the records and then command 64; 75 only the records; 98 and 99
// nothing; any other number one command with the data as its payload.
TEST(SoundDispatch, BatchesSingleCommandsAndStatusCalls) {
  EXPECT_EQ(Dispatch(74, {}), Log{"64"});
  EXPECT_EQ(Dispatch(75, {}), Log{});
  EXPECT_EQ(Dispatch(75, {19, 4, 77, 64, 0}), (Log{"19:77", "64:0"}));
  EXPECT_EQ(Dispatch(74, {19, 4, 77, 64, 0}), (Log{"19:77", "64:0", "64"}));
  EXPECT_EQ(Dispatch(98, {1, 2, 3}), Log{});
  EXPECT_EQ(Dispatch(99, {}), Log{});
  EXPECT_EQ(Dispatch(6, {2}), Log{"6:2"});
  EXPECT_EQ(Dispatch(0, {}), Log{"0:0"});
}

// A record of size 0 is followed by the next two words later; an odd size advances by
// the size rounded down to whole words; a record whose header starts inside the data
// but runs past it ends the walk.
TEST(SoundDispatch, RecordSizesMoveTheCursor) {
  EXPECT_EQ(Dispatch(75, {43, 0, 44, 0}), (Log{"43:44", "44:0"}));
  EXPECT_EQ(Dispatch(75, {9, 6, 1, 10, 4, 2}), (Log{"9:1", "10:2"}));
  EXPECT_EQ(Dispatch(75, {9, 4, 1, 10, 4, 0}, 14), (Log{"9:1"}));
  // Records past the data length never run.
  EXPECT_EQ(Dispatch(75, {9, 4, 1, 10, 4, 0}, 12), (Log{"9:1"}));
}

// What the module refuses from the wire: a command outside 0-99 or a batch number in a
// record (skipped), a negative size (the walk ends), a block command whose record is
// shorter than its payload (skipped), and a function number outside 0-99.
TEST(SoundDispatch, ItRefusesMalformedRecords) {
  EXPECT_EQ(Dispatch(75, {120, 0, 74, 4, 1, 9, 4, 1}), (Log{"9:1"}));
  EXPECT_EQ(Dispatch(75, {-1, 4, 0, 9, 4, 1}), (Log{"9:1"}));
  EXPECT_EQ(Dispatch(75, {9, -8, 1, 9, 4, 2}), Log{});
  std::vector<std::int32_t> shortState = {63, 100};
  shortState.resize(2 + 25);
  shortState.insert(shortState.end(), {9, 4, 3});
  EXPECT_EQ(Dispatch(75, shortState), (Log{"9:3"}));
  // A full record whose payload would run past the data.
  std::vector<std::int32_t> cut = {63, 104};
  cut.resize(2 + 20);
  EXPECT_EQ(Dispatch(75, cut), Log{});
  EXPECT_EQ(Dispatch(100, {1}), Log{});
  EXPECT_EQ(Dispatch(-3, {1}), Log{});
  EXPECT_EQ(Dispatch(14, {1, 2, 3}), Log{});
  std::vector<std::int32_t> track(856 / 4, 0);
  EXPECT_EQ(Dispatch(14, track), Log{"14:0"});
}
