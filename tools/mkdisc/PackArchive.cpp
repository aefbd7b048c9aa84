/*
 * Builds the pack once and stores its bytes under kPackArchiveName.
 */
#include "tools/mkdisc/PackArchive.h"

namespace mkdisc {

void AddPackArchive(iso::Tree& tree, const wad::PackWriter& pack) { tree.AddFile(kPackArchiveName, pack.Build()); }

}  // namespace mkdisc
