// The memory cards behind the card library: what the start routine, the input script
// and tests use to insert, pull and spoil cards.
//
// A card is a host directory: the card's root directories are its subdirectories and
// its files their files (or files at its root). A card holds 8 MB counted in 1 KB
// clusters, of which kFreshClusters are free on a fresh card (the rest is the card's
// own file system); a file takes its size in whole clusters, a directory one cluster
// per two entries ("." and ".." count). A file ".unformatted" in the host directory
// marks an unformatted card. A directory that is no such card (deeper folders, other
// hidden files, names longer than 31 characters, more than the card holds) is refused
// with a message when it is inserted.
//
// Inserting the same directory again, or another one, is a new card. A card pulled
// while an operation runs fails the operation with kMcErrNoCard when it would have
// ended; a write pulled that way leaves the bytes it had written by then.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mc/libmc.h"

namespace host {
struct MachineOptions;
}

namespace host::mc {

inline constexpr int kPorts = 2;
inline constexpr int kClusterBytes = 1024;
inline constexpr int kFreshClusters = 8000;
inline constexpr int kMaxOpenFiles = 3;  // open descriptors of both ports together
inline constexpr int kMaxNameLength = 31;

// Machine time of each operation, in nanoseconds: a fixed part, plus a part per byte
// for reads and writes.
std::uint64_t CostNs(McCall call, int bytes);

// Boot: both ports empty, then options.card[0] and card[1] inserted (a directory that
// does not exist yet is made: a blank formatted card). False with a message.
bool ResetAtBoot(const MachineOptions& options, std::string* error);
// Both ports empty, no faults (tests).
void Reset();

// Inserts the card of directory dir into port (pulling a card that is there); false
// with a message for a directory that is no card.
bool Insert(int port, const std::string& dir, std::string* error);
void Remove(int port);
bool HasCard(int port);
// The host directory of the card in port ("" without one).
std::string CardDirectory(int port);

// Faults: the next count operations of that kind fail with kMcErrFault (at their end,
// having done nothing); the card of the next operation of that kind is pulled halfway
// through it (after skip more of that kind have run); the card holds only this many
// clusters in all (a full card).
void FailNext(McCall call, int count);
void PullDuringNext(McCall call, int skip = 0);
void SetCapacity(int port, int clusters);

// Called first by every call of the library (the input script applies its cues there).
void SetCueHook(void (*hook)());

}  // namespace host::mc
