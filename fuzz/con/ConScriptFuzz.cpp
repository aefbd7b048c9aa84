// Fuzzes the console's script reading: any bytes run as a script (split into commands,
// tokenised, expanded through aliases, dispatched to variables, commands and the key
// bindings) without reading or writing outside the console's memory and without
// running for ever. Running files is left out: there is no disc here.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/console/con_CommandBuffer.h"
#include "core/console/con_Console.h"
#include "core/files/io_MemoryStream.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

struct Fields {
  int flag = 0;
  int count = 0;
  float scale = 0;
  char name[8] = {};
  int changed = 0;
};

int Count(int argc, char** argv) {
  // The tokeniser's contract: at most 32 words, each a terminated text.
  if (argc < 1 || argc > con_CommandBuffer::kMaxWords) __builtin_trap();
  std::size_t total = 0;
  for (int i = 0; i < argc; ++i) total += std::strlen(argv[i]);
  return static_cast<int>(total);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();

  // The tokeniser alone, on a terminated copy.
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  char* pieces[con_CommandBuffer::kMaxPieces];
  const int count = con_CommandBuffer::Split(text.data(), pieces);
  for (int i = 0; i < count; ++i) {
    char* argv[con_CommandBuffer::kMaxWords];
    const int argc = con_CommandBuffer::Tokenise(pieces[i], argv);
    if (argc < 0 || argc > con_CommandBuffer::kMaxWords) __builtin_trap();
  }

  // The whole console on the bytes as a script.
  Fields fields;
  con_Console* console = con_Console::Get();
  console->Init();
  console->Unregister("con", "exec");
  console->AddBool("f", "flag", &fields.flag, 0, &fields.changed);
  console->AddInt("f", "count", &fields.count, 0, &fields.changed);
  console->AddFloat("f", "scale", &fields.scale, &fields.changed, 1.0f);
  console->AddString("f", "name", fields.name, sizeof fields.name, "x", &fields.changed);
  console->AddCFunction("f", "count_words", &Count);
  io_MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false);
  console->ExecStream(&stream);
  if (std::strlen(fields.name) >= sizeof fields.name) __builtin_trap();
  con_Console::Destroy();
  return 0;
}
