// Rebooting the I/O processor and loading modules: requests cross the link as timed
// events; a load runs in a loader thread of the I/O processor, which reads the module's
// file through the I/O processor's file calls (so it takes the drive's time) and then
// runs the module's entry.
#include "platform/modload/sifdev.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/cd/CdDrive.h"
#include "platform/cd/ioman.h"
#include "platform/ee/MakeSema.h"
#include "platform/ee/eekernel.h"
#include "platform/iop/iopkernel.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/modload/ModuleRegistry.h"
#include "platform/modload/ModuleRegistry_local.h"
#include "platform/sif/SifLink.h"

namespace {

using host::modload::detail::Guard;
using host::modload::detail::g_mutex;
using host::modload::detail::g_state;

constexpr char kDevice[] = "cdrom0:";

// A load in flight. It lives in the host's memory (the caller's thread would take the
// game's heap), owned by the waiting caller; the events that carry it capture only its
// address, so that they allocate nothing.
struct LoadRequest {
  char path[256];
  char args[256];
  int argsLength = 0;
  int sema = -1;
  int result = 0;
};

// The module's file name as registered: after the last '\', '/' or ':', before ';',
// upper case.
std::string ModuleName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/:");
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  name = name.substr(0, name.find(';'));
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// Reads the module's file and runs its entry, in the loader thread.
int LoadInThread(const LoadRequest& request) {
  const int fd = iop::open(request.path, iop::SCE_RDONLY);
  // host: the disc's file system reports a missing file as "no such device", the code
  // the game's message table explains.
  if (fd < 0) return fd == -ENOENT ? SCE_ENODEV : fd;
  const int size = iop::lseek(fd, 0, iop::SCE_SEEK_END);
  iop::lseek(fd, 0, iop::SCE_SEEK_SET);
  std::vector<char> image(static_cast<std::size_t>(size > 0 ? size : 0));
  int done = 0;
  while (done < size) {
    const int n = iop::read(fd, image.data() + done, size - done);
    if (n <= 0) {
      iop::close(fd);
      return n < 0 ? n : -EIO;
    }
    done += n;
  }
  iop::close(fd);

  const host::IopModuleEntry entry = host::modload::detail::FindEntry(ModuleName(request.path));
  if (!entry) return KE_LINKERR;
  std::vector<std::string> words{request.path};
  const std::string args(request.args, static_cast<std::size_t>(request.argsLength));
  for (std::size_t at = 0; at < args.size();) {
    const std::size_t end = args.find('\0', at);
    const std::size_t stop = end == std::string::npos ? args.size() : end;
    words.push_back(args.substr(at, stop - at));
    at = stop + 1;
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  entry(static_cast<int>(words.size()), argv.data());
  Guard guard(g_mutex);
  return g_state.nextModuleId++;
}

// The answer of a load reaches the waiting caller.
void Answer(LoadRequest* request, int result) {
  host::ScheduleEvent(host::Cpu::Ee, host::sif::BookToEe(4), [request, result] {
    request->result = result;
    iSignalSema(request->sema);
  });
}

void LoaderThread(void* arg) {
  auto* request = static_cast<LoadRequest*>(arg);
  Answer(request, LoadInThread(*request));
  iop::ExitDeleteThread();
}

}  // namespace

int sceSifRebootIop(const char* img) {
  host::HostCodeScope hostCode;
  if (!img) return 0;
  host::cd::DiscFile file;
  if (std::strncmp(img, kDevice, sizeof kDevice - 1) != 0 ||
      !host::cd::SearchFile(img + sizeof kDevice - 1, &file)) {
    host::sif::Log("reboot %s refused", img);
    // host: the caller asks again until the reboot is accepted, which without the
    // image never happens; say why once, before the machine reports the endless wait.
    Guard guard(g_mutex);
    if (!g_state.refusalNoted) {
      g_state.refusalNoted = true;
      std::fprintf(stderr, "host: sceSifRebootIop: %s is not on the disc\n", img);
    }
    return 0;
  }
  host::sif::Log("reboot %s", img);
  host::sif::ResetLink(false);
  std::uint64_t generation = 0;
  {
    Guard guard(g_mutex);
    g_state.rebooting = true;
    generation = ++g_state.generation;
  }
  host::ScheduleEvent(host::Cpu::Iop, host::Now() + host::kIopRebootNs, [generation] {
    Guard guard(g_mutex);
    if (g_state.generation == generation) g_state.rebooting = false;
  });
  return 1;
}

int sceSifSyncIop() {
  host::HostCodeScope hostCode;
  Guard guard(g_mutex);
  return g_state.rebooting ? 0 : 1;
}

int sceSifLoadModule(const char* path, int args_len, const char* args) {
  host::HostCodeScope hostCode;
  // The request's areas hold what one request packet can carry.
  if (!path || std::strlen(path) >= sizeof LoadRequest::path || args_len < 0 ||
      args_len > static_cast<int>(sizeof LoadRequest::args) || (args_len > 0 && !args))
    return SCE_EINVAL;
  {
    Guard guard(g_mutex);
    if (g_state.rebooting || !host::sif::RpcInitialised()) {
      host::sif::Log("load %s = %d", path, SIF_LOAD_ERPC);
      return SIF_LOAD_ERPC;
    }
  }
  const int sema = MakeSema(0, 1);
  if (sema < 0) return SIF_LOAD_ERPC;
  // Freed however the wait ends (a stop of the machine unwinds this thread).
  struct Free {
    void operator()(LoadRequest* r) const {
      r->~LoadRequest();
      std::free(r);
    }
  };
  void* memory = std::malloc(sizeof(LoadRequest));
  if (!memory) {
    DeleteSema(sema);
    return iop::KE_NO_MEMORY;
  }
  std::unique_ptr<LoadRequest, Free> owner(new (memory) LoadRequest());
  LoadRequest* request = owner.get();
  std::strcpy(request->path, path);
  if (args_len > 0) std::memcpy(request->args, args, static_cast<std::size_t>(args_len));
  request->argsLength = args_len;
  request->sema = sema;
  const auto bytes = static_cast<std::uint32_t>(std::strlen(path) + 1 + static_cast<std::size_t>(args_len));
  host::ScheduleEvent(host::Cpu::Iop, host::sif::BookToIop(bytes), [request] {
    if (host::LaunchThread(host::Cpu::Iop, LoaderThread, request, host::kModuleLoaderPriority) < 0)
      Answer(request, iop::KE_NO_MEMORY);
  });
  WaitSema(sema);
  DeleteSema(sema);
  const int result = request->result;
  host::sif::Log("load %s = %d", path, result);
  return result;
}

void sceFsReset() {
  host::HostCodeScope hostCode;
  // host: the main processor's file calls are not modelled (the game reads the disc
  // through the CD/DVD library), so the client has nothing to re-establish.
  host::sif::Log("fs reset");
}
