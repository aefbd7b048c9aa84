/*
 * Brings up the I/O processor once per start-up. Get calls Start the first time it runs after the
 * flag is cleared, either at program start or by StartUp. Start reboots the processor with the
 * replacement image, sets up RPC, the IOP heap and the CD layer again, then loads the standard
 * modules in table order. iop_LoadModule builds a disc path, retries the load and ends on the
 * fatal error screen if every attempt fails. AddClient uses it to load a client's module before
 * binding that client's service.
 */
#include "core/iop/iop_Modules.h"

#include <cstdio>
#include <cstring>

#include "core/system/FatalErrorScreen.h"
#include "core/files/cd_File.h"
#include "core/iop/iop_RpcClient.h"
#include "platform/cd/libcdvd.h"
#include "platform/machine/SpinWait.h"
#include "platform/modload/sifdev.h"
#include "platform/sdremote/sdremote.h"
#include "platform/sif/iopheap.h"
#include "platform/sif/sifrpc.h"

namespace {

constexpr char kReplacementImage[] = "cdrom0:\\IOP\\IOPRP23.IMG;1";

// The platform modules, in the order they are loaded.
constexpr const char* kStandardModules[] = {
    "iop/sio2man.irx", "iop/mcman.irx", "iop/mcserv.irx", "iop/padman.irx",
    "iop/libsd.irx",   "iop/sdrdrv.irx", "iop/usbd.irx",  "iop/lgdev.irx",
};

// Attempts of one module load before the program stops.
constexpr int kLoadAttempts = 100;

bool s_Started = false;

}  // namespace

iop_Modules& iop_Modules::Get() {
  static iop_Modules s_Modules;
  if (!s_Started) {
    // The flag is set before Start runs, so a Get reached from inside Start returns without
    // starting again.
    s_Started = true;
    s_Modules.Start();
  }
  return s_Modules;
}

void iop_Modules::StartUp() { s_Started = false; }

void iop_Modules::Start() {
  sceSifInitRpc(0);
  sceSifInitIopHeap();
  sceCdInit(SCECdINIT);

  while (!sceSifRebootIop(kReplacementImage)) host_SpinWait();
  while (!sceSifSyncIop()) host_SpinWait();

  // The reboot breaks the earlier links, so RPC, the heap and the CD layer are set up a second
  // time against the rebooted processor.
  sceSifInitRpc(0);
  sceSifInitIopHeap();
  sceCdInit(SCECdINIT);
  sceCdMmode(SCECdDVD);
  sceFsReset();

  std::printf("Loading standard modules:\n");
  // Each load either succeeds or stops the program, so the result is not checked here.
  for (const char* module : kStandardModules) iop_LoadModule(module, 0, nullptr);

  sceCdDiskReady(0);
  sceSdRemoteInit();
  sceSdRemote(1, rSdInit, 0);
}

int iop_Modules::AddClient(iop_RpcClient* client) {
  // The client is marked bound only after both the load and the bind succeed.
  if (iop_LoadModule(client->m_ModuleFile, 0, nullptr) < 0) return 0;
  if (client->Bind(client->m_ServiceId) < 0) return 0;
  client->m_Bound = 1;
  return 1;
}

int iop_LoadModule(const char* name, int argumentLength, const char* arguments) {
  if (!name) name = "";
  char path[256];
  int result = SCE_EINVAL;
  // Two bytes are held back so that strcat can append ";1" within the buffer.
  if (cd_MakePath(path, sizeof path - 2, name)) {
    std::strcat(path, ";1");
    // Returns the first non-negative result at once. After 100 failures, the last error code is
    // the one the fatal screen reports.
    for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
      result = sceSifLoadModule(path, argumentLength, arguments);
      if (result >= 0) return result;
    }
  } else {
    // A name too long for a device path cannot be loaded: report it as a bad argument.
    std::snprintf(path, sizeof path, "%s", name);
  }
  FatalErrorScreen("Couldn't load IOP module %s\nFile name: %s\nReturn Code: -0x%x\nReason: %s\n", name, path,
                   static_cast<unsigned>(-result), iop_LoadErrorText(result));
}

const char* iop_LoadErrorText(int code) {
  switch (code) {
    case -0x10004: return "The IOP module version does not match.";
    case -0x10002: return "The file type was incorrect.";
    case -0x10001: return "RPC to the IOP failed.";
    case -0x10000: return "Binding to the module failed";
    case -400: return "Insufficient memory.";
    case -200: return "module link error";
    case -24: return "Too many open files.";
    case -22: return "Invalid argument.";
    case -19: return "No such device.";
    case -9: return "Bad file number.";
    case -6: return "No such device or address.";
    default: return "Unknown";
  }
}
