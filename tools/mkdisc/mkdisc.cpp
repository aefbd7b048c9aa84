// mkdisc: writes the demo disc image, or the fuzz targets' seed corpora.
//   mkdisc --out FILE
//   mkdisc --fuzz-corpus DIR
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/DemoDisc.h"
#include "tools/fuzzcorpus/FuzzCorpus.h"

namespace {

// Prints both command forms. main sends it to stdout for help, and to stderr with exit code 2 on
// bad arguments.
void Usage(FILE* to) {
  std::fprintf(to,
               "usage: mkdisc --out FILE\n"
               "  writes the demo disc image to FILE\n"
               "       mkdisc --fuzz-corpus DIR\n"
               "  writes the fuzz targets' seeds made from the demo disc's files to DIR/TARGET/\n");
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string out;
  std::string corpus;
  // Each option takes its value as the next argument or after '='. A repeated option keeps the
  // last value, and an option with nothing after it falls through to the unknown-argument error.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg.rfind("--out=", 0) == 0) {
      // 6 is the length of "--out=", so "--out=a.iso" yields "a.iso".
      out = arg.substr(6);
    } else if (arg == "--fuzz-corpus" && i + 1 < argc) {
      corpus = argv[++i];
    } else if (arg.rfind("--fuzz-corpus=", 0) == 0) {
      // 14 is the length of "--fuzz-corpus=".
      corpus = arg.substr(14);
    } else {
      std::fprintf(stderr, "mkdisc: unknown argument \"%s\"\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
  }
  // Exactly one of the two must be set: both empty reports a missing output, and both given
  // reports the conflict.
  if (out.empty() == corpus.empty()) {
    std::fprintf(stderr, out.empty() ? "mkdisc: no output file given\n" : "mkdisc: give --out or --fuzz-corpus, not both\n");
    Usage(stderr);
    return 2;
  }
  // A folder that does not exist is refused before the disc is built (a minute under
  // the sanitizers), not after.
  const std::filesystem::path folder = std::filesystem::path(out).parent_path();
  std::error_code failure;
  // A bare file name has an empty parent and is written to the working folder unchecked. The
  // error_code overload keeps a failed check from throwing.
  if (!out.empty() && !folder.empty() && !std::filesystem::is_directory(folder, failure)) {
    std::fprintf(stderr, "mkdisc: cannot write \"%s\": no folder \"%s\"\n", out.c_str(), folder.string().c_str());
    return 1;
  }
  // Failures while building or writing end with exit code 1, and usage errors above with 2.
  try {
    if (!out.empty()) {
      iso::WriteImageFile(mkdisc::BuildDemoDisc(), mkdisc::DemoDiscOptions(), out);
    } else {
      mkdisc::WriteFuzzCorpus(mkdisc::BuildDemoDisc(), corpus);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkdisc: %s\n", e.what());
    return 1;
  }
  return 0;
}
