// The input journal's place on the host: a directory the host names (--journal-dir)
// where the journal file is written while recording and from where it is replayed.
//
// host: the console wrote its journal through the file writer, which cannot write to a
// disc; on the host the journal goes to this place instead, and a replay reads it back
// from here. Only plain file names are served (no directories, no ".."), so nothing the
// game hands over can reach another file of the host.
#pragma once

#include <string>
#include <vector>

#include "platform/ee/eetypes.h"

namespace host {
struct MachineOptions;
}

namespace host::journal {

// Boot: takes the place from options.journalDir ("" = none). False with a message when
// the place is named but is not a directory. Closes a file left open by an earlier run.
bool ResetAtBoot(const MachineOptions& options, std::string* error);
// The place ("" = none); tests set it directly.
void SetPlace(const std::string& directory);
const std::string& Place();
bool HasPlace();

// Creates (or empties) the file name in the place for writing: a descriptor, or -1
// without a place, for a name that is not a plain file name, or when the host refuses.
int OpenWrite(const char* name);
// Appends n bytes; returns n, or -1 for a bad descriptor or a failed write.
int Write(int fd, const void* src, int n);
// Hands the bytes written so far to the host file.
int Flush(int fd);
int Close(int fd);

// The whole file name from the place: false when there is no place or no such file, and
// false with *why set when the file is there but cannot be read.
bool Load(const char* name, std::vector<u8>* bytes, std::string* why);
// The host path of name in the place ("" without a place), for messages.
std::string PathIn(const char* name);

// The devices beside a journal. A journal holds what the pads and wheels reported, not
// which of them were plugged in, and a replay polls the devices as the recording did
// (only their events are the journal's): a replay without the recording's pads would
// hand their records to no device. So every pad and wheel plugged in, pulled out or
// switched to another mode is noted as an input-script cue of the machine field it
// happened in ("0 pad 0 attach 7"; platform/inputscript), and while a journal is
// recorded into the place the notes since the boot, and each new one as it comes, are
// written beside it, in the file of its name with the extension ".devices"
// ("events.devices"). A replay from the place adds them to the input script's cues, so
// that it meets the same devices at the same fields. The journal itself is unchanged.
//
// Starts the notes beside the journal file name being recorded (nothing without a
// place); EndDeviceNotes closes them.
void NoteDevices(const char* journalName);
void EndDeviceNotes();
// Adds the cues noted beside the journal file name to the input script's: true when
// they are taken or there are none; false with why when they cannot be read or are
// not cues.
bool PlugNotedDevices(const char* journalName, std::string* why);

// A replay asked for at start whose journal cannot be replayed (none, unreadable, not a
// journal): the run stops with kExitBadOptions and why. Does not return on a console
// thread.
void RefuseReplay(const std::string& why);

}  // namespace host::journal
