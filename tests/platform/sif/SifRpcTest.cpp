// Remote calls over the SIF link, both sides: binding, waiting and no-wait calls with
// their send and receive areas, the completion check, and a server that runs its
// queue's requests one at a time in arrival order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ee/eekernel.h"
#include "platform/host/Host.h"
#include "platform/iop/iopkernel.h"
#include "platform/machine/Machine.h"
#include "platform/sif/SifLink.h"
#include "platform/sif/sifcmd.h"
#include "platform/sif/sifrpc.h"

namespace {

constexpr unsigned kService = 0x7e57;

// The test's server on the I/O processor: function n answers the sum of the words sent
// plus n; it notes "<n:words>" as each call begins and "/" as it ends, and takes
// 1 ms of machine time per call so that later calls queue behind it.
std::string g_served;
iop::sceSifServeData g_serve;
iop::sceSifQueueData g_queue;
u32 g_buffer[64];
u32 g_answer;

void* Serve(int fno, void* data, int size) {
  const u32* words = static_cast<const u32*>(data);
  g_served += "<" + std::to_string(fno) + ":";
  g_answer = static_cast<u32>(fno);
  for (int i = 0; i < size / 4; ++i) {
    g_served += (i ? "," : "") + std::to_string(words[i]);
    g_answer += words[i];
  }
  iop::DelayThread(1000);
  g_served += ">/";
  return &g_answer;
}

void ServerThread(void*) {
  iop::sceSifInitRpc(0);
  iop::sceSifSetRpcQueue(&g_queue, iop::GetThreadId());
  iop::sceSifRegisterRpc(&g_serve, kService, Serve, g_buffer, nullptr, nullptr, &g_queue);
  for (;;) {
    iop::SleepThread();
    while (iop::sceSifServeData* sd = iop::sceSifGetNextRequest(&g_queue)) iop::sceSifExecRequest(sd);
  }
}

// Runs body on a fresh machine whose I/O processor runs the test server at priority 85.
void RunWithServer(void (*body)()) {
  static void (*s_body)();
  s_body = body;
  g_served.clear();
  const host::RunResult r = host::RunMachine(host::MachineOptions{}, [] {
    host::sif::ResetLink(true);
    host::LaunchThread(host::Cpu::Iop, ServerThread, nullptr, 85);
    s_body();
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

void Bind(sceSifClientData* cd) {
  do {
    ASSERT_EQ(sceSifBindRpc(cd, kService, 0), 0);
  } while (cd->server == 0);
}

void WaitDone(sceSifClientData* cd) {
  while (sceSifCheckStatRpc(cd)) host_SpinWait();
}

TEST(SifRpc, WaitingAndNoWaitCallsDeliverTheirAreasAndCompleteInOrder) {
  RunWithServer([] {
    sceSifInitRpc(0);
    static sceSifClientData cd;
    // A service that nobody registered answers the bind with no server.
    ASSERT_EQ(sceSifBindRpc(&cd, 0x999, 0), 0);
    EXPECT_EQ(cd.server, 0u);
    EXPECT_EQ(sceSifCallRpc(&cd, 1, 0, nullptr, 0, nullptr, 0, nullptr, nullptr), -SIF_RPCE_SENDP);

    Bind(&cd);
    EXPECT_EQ(cd.command, kService);

    // Waiting: returns with the answer in place and nothing in flight.
    u32 send[3] = {1, 2, 3};
    u32 answer = 0;
    const std::uint64_t before = host::Now();
    ASSERT_EQ(sceSifCallRpc(&cd, 4, 0, send, sizeof send, &answer, 4, nullptr, nullptr), 0);
    EXPECT_EQ(answer, 10u);
    EXPECT_GE(host::Now() - before, 1'000'000u);  // it waited while the server worked
    EXPECT_EQ(sceSifCheckStatRpc(&cd), 0);
    EXPECT_EQ(g_served, "<4:1,2,3>/");

    // No wait: in flight until the answer has arrived; the end function runs then, after
    // the receive area was written. A second call meanwhile is refused.
    static u32 area[2];
    static u32 reply;
    static int ended;
    static u32 replyAtEnd;
    area[0] = 5;
    area[1] = 6;
    reply = 0xdead;
    ended = 0;
    auto end = [](void* param) {
      ++ended;
      replyAtEnd = *static_cast<u32*>(param);
    };
    ASSERT_EQ(sceSifCallRpc(&cd, 7, SIF_RPC_M_NOWAIT, area, sizeof area, &reply, 4, end, &reply), 0);
    EXPECT_EQ(sceSifCheckStatRpc(&cd), 1);
    EXPECT_EQ(sceSifCallRpc(&cd, 8, 0, nullptr, 0, nullptr, 0, nullptr, nullptr), -SIF_RPCE_GETP);
    EXPECT_EQ(reply, 0xdeadu);
    EXPECT_EQ(ended, 0);
    WaitDone(&cd);
    EXPECT_EQ(reply, 18u);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(replyAtEnd, 18u);
    EXPECT_EQ(g_served, "<4:1,2,3>/<7:5,6>/");
    EXPECT_EQ(cd.calls, 2u);
  });
}

TEST(SifRpc, TheServerRunsQueuedCallsOneAtATimeInArrivalOrder) {
  RunWithServer([] {
    sceSifInitRpc(0);
    static sceSifClientData clients[3];
    static u32 data[3];
    static u32 replies[3];
    static std::string completed;
    completed.clear();
    for (sceSifClientData& cd : clients) Bind(&cd);
    // Three calls sent back to back arrive while the first is still being served.
    for (int i = 0; i < 3; ++i) {
      data[i] = static_cast<u32>(100 * (i + 1));
      ASSERT_EQ(sceSifCallRpc(&clients[i], 10 + i, SIF_RPC_M_NOWAIT, &data[i], 4, &replies[i], 4,
                              [](void* p) { completed += std::to_string(*static_cast<u32*>(p)) + " "; },
                              &replies[i]),
                0);
    }
    for (sceSifClientData& cd : clients) WaitDone(&cd);
    EXPECT_EQ(g_served, "<10:100>/<11:200>/<12:300>/");
    EXPECT_EQ(completed, "110 211 312 ");
  });
}

TEST(SifRpc, RequestsAreRefusedBeforeTheLinkIsInitialised) {
  RunWithServer([] {
    static sceSifClientData cd;
    EXPECT_EQ(sceSifBindRpc(&cd, kService, 0), -SIF_RPCE_GETP);
    sceSifInitRpc(0);
    Bind(&cd);
    EXPECT_EQ(sceSifCallRpc(&cd, 1, 0, nullptr, 4, nullptr, 0, nullptr, nullptr), -SIF_RPCE_GETP);  // no area
    host::sif::InjectBindErrors(1);
    EXPECT_EQ(sceSifBindRpc(&cd, kService, 0), -SIF_RPCE_SENDP);
    EXPECT_EQ(sceSifBindRpc(&cd, kService, 0), 0);
    EXPECT_NE(cd.server, 0u);
  });
}

}  // namespace
