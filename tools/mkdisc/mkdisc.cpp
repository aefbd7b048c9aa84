// mkdisc: writes the demo disc image.
//   mkdisc --out FILE
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/DemoDisc.h"

namespace {

void Usage(FILE* to) { std::fprintf(to, "usage: mkdisc --out FILE\n  writes the demo disc image to FILE\n"); }

}  // namespace

int main(int argc, char* argv[]) {
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg.rfind("--out=", 0) == 0) {
      out = arg.substr(6);
    } else {
      std::fprintf(stderr, "mkdisc: unknown argument \"%s\"\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "mkdisc: no output file given\n");
    Usage(stderr);
    return 2;
  }
  try {
    iso::WriteImageFile(mkdisc::BuildDemoDisc(), mkdisc::DemoDiscOptions(), out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkdisc: %s\n", e.what());
    return 1;
  }
  return 0;
}
