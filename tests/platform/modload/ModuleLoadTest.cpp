// Rebooting the I/O processor and loading modules from the disc: the results the
// platform reports, the module's entry running on the I/O processor with its
// arguments, and the sound library's remote control served by its platform module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/host/Host.h"
#include "platform/iop/iopkernel.h"
#include "platform/machine/Machine.h"
#include "platform/modload/ModuleRegistry.h"
#include "platform/modload/sifdev.h"
#include "platform/sdremote/sdremote.h"
#include "platform/sif/SifLink.h"
#include "platform/sif/sifrpc.h"
#include "tools/iso/IsoTree.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"

namespace {

constexpr char kImage[] = "cdrom0:\\IOP\\IOPRP23.IMG;1";

// What the test module's entry saw: its arguments, and whether it ran on a thread of
// the I/O processor (the main processor's GetThreadId names none there).
std::string g_started;

int TestModuleStart(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) g_started += std::string(argv[i]) + "|";
  g_started += iop::GetThreadId() > 0 ? "iop" : "?";
  return host::kModuleResident;
}

// Runs body on a fresh machine with a disc of the platform's modules (all, or without
// the image) and the test module "testmod.irx".
host::RunResult RunWithDisc(bool withImage, int (*body)()) {
  iso::Tree tree;
  if (withImage) {
    mkdisc::AddIopModules(tree);
  } else {
    mkdisc::AddIopModule(tree, "sdrdrv");
  }
  mkdisc::AddIopModule(tree, "testmod");
  const std::string path = ::testing::TempDir() + "modload_" + std::to_string(getpid()) + ".iso";
  iso::WriteImageFile(tree, iso::WriteOptions{}, path);
  host::RegisterIopModule("testmod.irx", TestModuleStart);
  g_started.clear();
  host::MachineOptions options;
  options.disc = path;
  host::RunResult r = host::RunMachine(options, [body] {
    host::ResetIopLinkAtBoot(host::MachineOptions{}, nullptr);
    return body();
  });
  std::remove(path.c_str());
  return r;
}

TEST(ModuleLoad, RebootThenLoadsReportThePlatformsResults) {
  const host::RunResult r = RunWithDisc(true, [] {
    sceSifInitRpc(0);
    EXPECT_EQ(sceSifRebootIop("cdrom0:\\IOP\\NOPE.IMG;1"), 0);
    EXPECT_EQ(sceSifRebootIop(kImage), 1);
    EXPECT_EQ(sceSifSyncIop(), 0);
    // The reboot ended the link's initialisation: loads fail until it is made again.
    EXPECT_EQ(sceSifLoadModule("cdrom0:\\IOP\\SIO2MAN.IRX;1", 0, nullptr), SIF_LOAD_ERPC);
    const std::uint64_t start = host::Now();
    while (!sceSifSyncIop()) host_SpinWait();
    EXPECT_GE(host::Now() - start, host::kIopRebootNs);
    sceSifInitRpc(0);

    struct Case {
      const char* path;
      int result;  // 0: a module id (>= 0)
    } cases[] = {
        {"cdrom0:\\IOP\\SIO2MAN.IRX;1", 0},
        {"cdrom0:\\IOP\\MISSING.IRX;1", SCE_ENODEV},
        {"host0:iop/sio2man.irx", SCE_ENODEV},
        {"cdrom0:\\IOP\\IOPRP23.IMG;1", KE_LINKERR},  // on the disc, but no module the host knows
        {nullptr, SCE_EINVAL},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path ? c.path : "null");
      const int result = sceSifLoadModule(c.path, 0, nullptr);
      if (c.result == 0) {
        EXPECT_GE(result, 0);
      } else {
        EXPECT_EQ(result, c.result);
      }
    }

    const char args[] = "-v\0level=2";
    EXPECT_GE(sceSifLoadModule("cdrom0:\\IOP\\TESTMOD.IRX;1", sizeof args, args), 0);
    EXPECT_EQ(g_started, "cdrom0:\\IOP\\TESTMOD.IRX;1|-v|level=2|iop");
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(ModuleLoad, ARebootWithoutItsImageOnTheDiscIsRefused) {
  const host::RunResult r = RunWithDisc(false, [] {
    EXPECT_EQ(sceSifRebootIop(kImage), 0);
    EXPECT_EQ(sceSifSyncIop(), 1);
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(ModuleLoad, TheSoundRemoteIsServedOnceItsModuleIsLoaded) {
  const host::RunResult r = RunWithDisc(true, [] {
    sceSifInitRpc(0);
    EXPECT_EQ(sceSdRemote(1, rSdInit, 0), -1);  // not bound yet
    EXPECT_EQ(sceSdRemoteInit(), -1);           // nobody serves it yet
    EXPECT_GE(sceSifLoadModule("cdrom0:\\IOP\\SDRDRV.IRX;1", 0, nullptr), 0);
    EXPECT_EQ(sceSdRemoteInit(), 0);
    host::sif::StartLog();
    EXPECT_EQ(sceSdRemote(1, rSdInit, 0), 0);
    EXPECT_EQ(host::sif::TakeLog(), "call 0x80005d01 32768\n");
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
