/*
 * Adds the I/O processor's image and module files under "iop/", modules with the ".irx" suffix,
 * each holding only a line of text naming it.
 */
#include "tools/mkdisc/IopModules.h"

#include <string>

namespace mkdisc {

void AddIopModule(iso::Tree& tree, std::string_view name) {
  tree.AddFile("iop/" + std::string(name) + ".irx", "I/O processor module " + std::string(name) + "\n");
}

void AddIopModules(iso::Tree& tree) {
  tree.AddFile("iop/ioprp23.img", std::string_view("I/O processor replacement image\n"));
  for (const char* name : {"sio2man", "mcman", "mcserv", "padman", "libsd", "sdrdrv", "usbd", "lgdev", "sonra"}) {
    AddIopModule(tree, name);
  }
}

}  // namespace mkdisc
