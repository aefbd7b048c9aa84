// The I/O processor's start-up: rebooting it with the replacement image from the disc,
// re-establishing the links to it, loading the platform modules the game needs
// (controller ports, memory cards, pads, sound, USB and the steering-wheel driver) and
// initialising the sound library's remote control. Also the module loader that every
// remote-call client uses (core/iop/iop_RpcClient.h).
//
// Main thread only, during start-up.
#pragma once

class iop_RpcClient;

class iop_Modules {
 public:
  // The singleton; the first call prepares the I/O processor (Start). Later calls
  // return it without touching the I/O processor again.
  static iop_Modules& Get();
  // host: forgets the previous machine's start-up, so the next Get prepares the freshly
  // booted I/O processor. On the start routine's start-up list.
  static void StartUp();

  // Reboots the I/O processor, re-initialises the links and loads the platform
  // modules; a module that will not load stops the program on the fatal error screen.
  void Start();

  // Loads the client's module and binds its service. -> 1 (the client is bound), 0
  // when either failed (neither failure returns: each stops the program).
  int AddClient(iop_RpcClient* client);

  // Program exit: nothing to undo.
  ~iop_Modules() = default;

 private:
  iop_Modules() = default;
};

// Loads a module from the disc ("iop/sio2man.irx" is loaded as
// "cdrom0:\IOP\SIO2MAN.IRX;1") with argumentLength bytes of arguments, trying up to 100
// times while the platform reports an error. -> the load's result (>= 0); after 100
// failures it stops the program on the fatal error screen and does not return.
int iop_LoadModule(const char* name, int argumentLength, const char* arguments);

// The text that explains a module load's error code ("Unknown" for codes it does not
// know).
const char* iop_LoadErrorText(int code);
