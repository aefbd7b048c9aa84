#include "sonra/SndModule.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/libsd/libsd.h"
#include "platform/mem/ConsoleMemory.h"
#include "sonra/SndCmd.h"
#include "tests/sonra/SoundTestMachine.h"

// The game's interface loads and binds the real module; Init starts the sound
// processor once (the second call only counts) with the master volumes full.
TEST(SoundModule, InitStartsTheSoundProcessorOnce) {
  RunSoundMachine([](snd_Interface* s) {
    EXPECT_EQ(s->IsBound(), 1);
    EXPECT_EQ(SndCmd_InitCount(), 0);
    s->Init();
    EXPECT_EQ(SndCmd_InitCount(), 1);
    EXPECT_EQ(sceSdGetParam(SD_P_MVOLL | SD_CORE_1), 0x3FFF);
    EXPECT_EQ(sceSdGetParam(SD_P_MMIX | SD_CORE_1), 0xFCC);
    sceSdSetParam(SD_P_MMIX | SD_CORE_1, 0);
    s->Init();
    EXPECT_EQ(SndCmd_InitCount(), 2);
    EXPECT_EQ(sceSdGetParam(SD_P_MMIX | SD_CORE_1), 0);
  });
}

// Command 97 zeroes a range of I/O-processor memory and refuses one that leaves it.
TEST(SoundModule, ClearModuleMemoryStaysInsideIopMemory) {
  RunSoundMachine([](snd_Interface* s) {
    std::uint8_t* ram = host::IopRam();
    std::memset(ram + 0x100000, 0x5A, 256);
    s->ClearModuleMemory(0x100040, 64);
    EXPECT_EQ(ram[0x10003F], 0x5A);
    EXPECT_EQ(ram[0x100040], 0);
    EXPECT_EQ(ram[0x10007F], 0);
    EXPECT_EQ(ram[0x100080], 0x5A);
    s->ClearModuleMemory(0x1FFFC0, 0x80);  // past the end: nothing is written
    s->ClearModuleMemory(0xFFFFFFC0u, 0x80);
    EXPECT_EQ(ram[0x1FFFC0], 0);
  });
}
