// What the fuzz targets share: the console's memory and heap, and files served from
// memory through the file system.
//
// A fuzz target is one file fuzz/NAME/SomethingFuzz.cpp defining LLVMFuzzerTestOneInput,
// built by fuzz/NAME/CMakeLists.txt:
//   vantra_fuzzer(fuzz_NAME SOURCES SomethingFuzz.cpp DEPS fuzz_support vantra_render vantra_core)
// with its seed corpus in fuzz/corpus/fuzz_NAME/ (written by `mkdisc --fuzz-corpus`; see
// docs/architecture.md, "Fuzz targets"). A reader that takes a stream is handed an
// io_MemoryStream over the input (not owned, so reading past it is caught); one that
// opens its file by name gets it from ServeFiles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace fuzz {

// Console memory mapped and cleared and the game's heap started on it, once per
// process (later calls do nothing): what a reader that allocates from mem_Heap needs.
// Call it first in LLVMFuzzerTestOneInput, or in LLVMFuzzerInitialize.
void StartHeap();

// A file as the game names it ("props\gantry.msh") and its bytes.
struct File {
  const char* name;
  const std::uint8_t* data;
  std::size_t size;
};

// From now on the file system holds these files alone: every other name is missing
// and the disc is never asked. Names match as on the disc, without regard to case or
// slash direction. The bytes are not copied; they must outlive the reads (the input
// of LLVMFuzzerTestOneInput does).
void ServeFiles(std::initializer_list<File> files);

}  // namespace fuzz
