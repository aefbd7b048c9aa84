// The I/O processor's start-up and the remote-call client base, on a disc with the
// platform's modules: the order of the start-up, the retries, the fatal screen for a
// module that will not load or a bind that fails, and a client whose module serves it.
#include "core/iop/iop_Modules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/iop/iop_RpcClient.h"
#include "core/system/sys_StartUp.h"
#include "platform/cd/CdDrive.h"
#include "platform/host/Host.h"
#include "platform/iop/iopkernel.h"
#include "platform/machine/Machine.h"
#include "platform/modload/ModuleRegistry.h"
#include "platform/sif/SifLink.h"
#include "platform/sif/sifcmd.h"
#include "tools/iso/IsoTree.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"

namespace {

constexpr int kService = 0x7e57;

// The test module "testsrv.irx": its server thread registers kService only after 5 ms,
// so a client's first binds find no server; function n answers n plus the word sent.
iop::sceSifServeData g_serve;
iop::sceSifQueueData g_queue;
u32 g_buffer[16];
u32 g_answer;

void* Serve(int fno, void* data, int size) {
  g_answer = static_cast<u32>(fno) + (size >= 4 ? *static_cast<u32*>(data) : 0);
  return &g_answer;
}

void ServerThread(void*) {
  iop::DelayThread(5000);
  iop::sceSifInitRpc(0);
  iop::sceSifSetRpcQueue(&g_queue, iop::GetThreadId());
  iop::sceSifRegisterRpc(&g_serve, kService, Serve, g_buffer, nullptr, nullptr, &g_queue);
  for (;;) {
    iop::SleepThread();
    while (iop::sceSifServeData* sd = iop::sceSifGetNextRequest(&g_queue)) iop::sceSifExecRequest(sd);
  }
}

int TestServerStart(int, char**) {
  iop::ThreadParam p{};
  p.attr = iop::TH_C;
  p.thread = ServerThread;
  p.stacksize = 0x800;
  p.priority = 85;
  iop::StartThread(iop::CreateThread(&p), nullptr);
  return host::kModuleResident;
}

class TestClient : public iop_RpcClient {
 public:
  TestClient() : iop_RpcClient("iop/testsrv.irx", kService) {}
  ~TestClient() override {}

  u32 Call(int fno, u32 value) {
    static u32 send;
    static u32 answer;
    send = value;
    sceSifCallRpc(&m_ClientData, fno, 0, &send, 4, &answer, 4, nullptr, nullptr);
    return answer;
  }
  u32 Server() const { return m_ClientData.server; }
};

// Set when a body went on past a call that should have stopped the machine.
bool g_wentOn;

// Runs body on a fresh machine (engine start-ups done, the link's record on) with a
// disc of the platform's modules, optionally without lgdev, and the test module. The
// link's record stays readable (host::sif::TakeLog) after the run.
host::RunResult RunWithModules(bool withLgdev, int (*body)()) {
  iso::Tree tree;
  tree.AddFile("iop/ioprp23.img", std::string_view("image\n"));
  for (const char* name :
       {"sio2man", "mcman", "mcserv", "padman", "libsd", "sdrdrv", "usbd", "lgdev", "testsrv"})
    if (withLgdev || std::string(name) != "lgdev") mkdisc::AddIopModule(tree, name);
  const std::string path = ::testing::TempDir() + "iop_modules_" + std::to_string(getpid()) + ".iso";
  iso::WriteImageFile(tree, iso::WriteOptions{}, path);
  host::RegisterIopModule("testsrv.irx", TestServerStart);
  host::MachineOptions options;
  options.disc = path;
  g_wentOn = false;
  host::RunResult r = host::RunMachine(options, [body] {
    host::ResetIopLinkAtBoot(host::MachineOptions{}, nullptr);
    Sys_StartUp();
    host::sif::StartLog();
    return body();
  });
  std::remove(path.c_str());
  return r;
}

int Count(const std::string& text, const std::string& line) {
  int n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}


TEST(iop_Modules, StartUpRebootsOnceThenLoadsTheModulesInOrderAndInitialisesTheSoundRemote) {
  testing::internal::CaptureStdout();
  const host::RunResult r = RunWithModules(true, [] {
    iop_Modules::Get();
    iop_Modules::Get();  // the second does not touch the I/O processor
    return 0;
  });
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(host::sif::TakeLog(),
            "init rpc\n"
            "init heap\n"
            "reboot cdrom0:\\IOP\\IOPRP23.IMG;1\n"
            "init rpc\n"
            "init heap\n"
            "fs reset\n"
            "load cdrom0:\\IOP\\SIO2MAN.IRX;1 = 1\n"
            "load cdrom0:\\IOP\\MCMAN.IRX;1 = 2\n"
            "load cdrom0:\\IOP\\MCSERV.IRX;1 = 3\n"
            "load cdrom0:\\IOP\\PADMAN.IRX;1 = 4\n"
            "load cdrom0:\\IOP\\LIBSD.IRX;1 = 5\n"
            "load cdrom0:\\IOP\\SDRDRV.IRX;1 = 6\n"
            "load cdrom0:\\IOP\\USBD.IRX;1 = 7\n"
            "load cdrom0:\\IOP\\LGDEV.IRX;1 = 8\n"
            "bind 0x80005d01\n"
            "call 0x80005d01 32768\n");
  EXPECT_NE(out.find("Loading standard modules:\n"), std::string::npos);
}

TEST(iop_Modules, RetriesTheRebootUntilAcceptedAndALoadUpToOneHundredAttempts) {
  const host::RunResult r = RunWithModules(true, [] {
    host::cd::InjectMissingFile("\\IOP\\IOPRP23.IMG;1", 3);
    host::cd::InjectMissingFile("\\IOP\\LGDEV.IRX;1", 99);
    iop_Modules::Get();
    return 0;
  });
  ASSERT_EQ(r.status, 0) << r.text;
  const std::string log = host::sif::TakeLog();
  EXPECT_EQ(Count(log, "reboot cdrom0:\\IOP\\IOPRP23.IMG;1 refused\n"), 3);
  EXPECT_EQ(Count(log, "reboot "), 4);
  EXPECT_EQ(Count(log, "load cdrom0:\\IOP\\LGDEV.IRX;1 = -19\n"), 99);
  EXPECT_EQ(Count(log, "load cdrom0:\\IOP\\LGDEV.IRX;1 = 8\n"), 1);
  EXPECT_EQ(Count(log, "call 0x80005d01 32768\n"), 1);  // start-up went on to the end
}

TEST(iop_Modules, AModuleMissingFromTheDiscStopsOnTheFatalScreen) {
  const host::RunResult r = RunWithModules(false, [] {
    iop_Modules::Get();
    g_wentOn = true;
    return 0;
  });
  EXPECT_EQ(r.status, host::kExitFatal);
  EXPECT_EQ(r.text,
            "Couldn't load IOP module iop/lgdev.irx\nFile name: cdrom0:\\IOP\\LGDEV.IRX;1\n"
            "Return Code: -0x13\nReason: No such device.\n");
  EXPECT_FALSE(g_wentOn);
  EXPECT_EQ(Count(host::sif::TakeLog(), "load cdrom0:\\IOP\\LGDEV.IRX;1 = -19\n"), 100);
}

// The pad and wheel managers start the modules their libraries talk to when they are
// first made, whoever made them first; a second manager does not reboot again.
TEST(iop_Modules, EachInputManagerStartsTheModulesWhenFirstMade) {
  const struct {
    const char* name;
    int (*body)();
  } cases[] = {
      {"pads first", [] {
         inp_PadManager::Get();
         inp_WheelManager::Get();
         return 0;
       }},
      {"wheels first", [] {
         inp_WheelManager::Get();
         inp_PadManager::Get();
         return 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const host::RunResult r = RunWithModules(true, c.body);
    ASSERT_EQ(r.status, 0) << r.text;
    const std::string log = host::sif::TakeLog();
    EXPECT_EQ(Count(log, "reboot cdrom0:\\IOP\\IOPRP23.IMG;1\n"), 1);
    EXPECT_EQ(Count(log, "load cdrom0:\\IOP\\LGDEV.IRX;1 = 8\n"), 1);
  }
}

TEST(iop_Modules, LoadErrorTexts) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {-0x10004, "The IOP module version does not match."},
      {-0x10000, "Binding to the module failed"},
      {-200, "module link error"},
      {-19, "No such device."},
      {-6, "No such device or address."},
      {-5, "Unknown"},
      {0, "Unknown"},
  };
  for (const auto& c : cases) EXPECT_STREQ(iop_LoadErrorText(c.code), c.text) << c.code;
}

TEST(iop_RpcClient, LoadsItsModuleAndBindsOnceTheServerAnswers) {
  const host::RunResult r = RunWithModules(true, [] {
    iop_Modules::Get();
    TestClient client;
    EXPECT_EQ(client.IsBound(), 1);
    EXPECT_NE(client.Server(), 0u);
    EXPECT_STREQ(client.ModuleFile(), "iop/testsrv.irx");
    EXPECT_EQ(client.Call(3, 40), 43u);
    return 0;
  });
  ASSERT_EQ(r.status, 0) << r.text;
  const std::string log = host::sif::TakeLog();
  EXPECT_EQ(Count(log, "load cdrom0:\\IOP\\TESTSRV.IRX;1 = 9\n"), 1);
  EXPECT_GE(Count(log, "bind 0x7e57\n"), 2);  // the first bind came before the server registered
  EXPECT_EQ(Count(log, "reboot cdrom0"), 1);    // the client's Get did not reboot again
}

TEST(iop_RpcClient, ABindErrorStopsOnTheFatalScreenWithItsMessage) {
  testing::internal::CaptureStdout();
  const host::RunResult r = RunWithModules(true, [] {
    iop_Modules::Get();
    host::sif::InjectBindErrors(1);
    TestClient client;
    g_wentOn = true;
    return 0;
  });
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, host::kExitFatal);
  EXPECT_EQ(r.text, "error: sceSifBindRpc \n");
  EXPECT_NE(out.find("error: sceSifBindRpc \n"), std::string::npos);
  EXPECT_FALSE(g_wentOn);
}

}  // namespace
