// The main processor's control of the I/O processor's software: rebooting it with a
// replacement image, loading modules from the disc, and the file-access client.
//
// A module is loaded by the I/O processor: it reads the module's file from the disc
// ("cdrom0:\IOP\PADMAN.IRX;1") and starts the module's entry in a loader thread there,
// while the caller waits. host: the modules are the host's own code, registered under
// their file names (platform/modload/ModuleRegistry.h); the file on the disc stands for
// the module, so a module loads only when its file is there.
#pragma once

// Results of sceSifLoadModule other than a module id (>= 0).
inline constexpr int SCE_ENODEV = -19;      // the file is not on the device (or no such device, no disc)
inline constexpr int SCE_EMFILE = -24;      // too many open files on the I/O processor
inline constexpr int SCE_EINVAL = -22;      // no file name, or a bad argument block
inline constexpr int KE_LINKERR = -200;     // the file is not a module the I/O processor can link
inline constexpr int SIF_LOAD_ERPC = -0x10001;  // the request could not be sent: the link is not
                                                // initialised, or the I/O processor is rebooting

// Reboots the I/O processor with the replacement image on the disc (img:
// "cdrom0:\IOP\IOPRP23.IMG;1"). -> 1 when accepted, 0 when not (the image is not on the
// disc). Accepting ends every service, binding and loaded module and the link's
// initialisation on the main processor; sceSifSyncIop tells when the reboot is over.
int sceSifRebootIop(const char* img);

// 1 once no reboot is in progress, else 0.
int sceSifSyncIop();

// Loads the module at path (a device path) with args_len bytes of arguments (strings
// each ended by a 0 byte), starts it, and waits until its entry has returned.
// -> the module's id (>= 0) or one of the errors above; a read error of the disc gives
// its negative error number (-5), no thread to load it in -400 (insufficient memory).
int sceSifLoadModule(const char* path, int args_len, const char* args);

// Resets the main processor's file-access client after a reboot.
void sceFsReset();
