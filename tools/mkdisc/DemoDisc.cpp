#include "tools/mkdisc/DemoDisc.h"

#include <string>

#include "tools/camera/RoverScript.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/commentary/CommentaryFiles.h"
#include "tools/frontend/CardIcon.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/descriptions/DescriptionWriter.h"
#include "tools/descriptions/SetupWriter.h"
#include "tools/flic/FlicWriter.h"
#include "tools/font/FontWriter.h"
#include "tools/hud/CarViewBitmaps.h"
#include "tools/hud/GarageBitmaps.h"
#include "tools/hud/HudAtlas.h"
#include "tools/hud/ScreenBitmaps.h"
#include "tools/hud/TrackMaps.h"
#include "tools/landscape/LandscapeGenerator.h"
#include "tools/loading/LoadingTableWriter.h"
#include "tools/mkdisc/IopModules.h"
#include "tools/mkdisc/PackArchive.h"
#include "tools/model/CarModels.h"
#include "tools/model/WheelFiles.h"
#include "tools/movie/MovieWriter.h"
#include "tools/particle/ParticleTextures.h"
#include "tools/rig/DemoFigures.h"
#include "tools/rig/TracksideFigures.h"
#include "tools/sound/DemoSounds.h"
#include "tools/startlight/StartLightFiles.h"
#include "tools/sky/SkyTextures.h"
#include "tools/strings/StringTableWriter.h"
#include "tools/texture/TextureWriter.h"
#include "tools/timeattack/TimeAttackFiles.h"
#include "tools/track/CarShapes.h"
#include "tools/tv/TvPictures.h"

namespace mkdisc {

namespace {

// Adds the files below folder to the pack under prefix (names as "fife\textures\..."), movies
// left out: the movie player streams them from the disc itself.
void AddFolderToPack(const iso::Tree::Folder& folder, const std::string& prefix, wad::PackWriter& pack) {
  for (const auto& [name, file] : folder.files) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".PSS") == 0) continue;
    pack.Add(prefix + name, file.data);
  }
  for (const auto& [name, sub] : folder.folders) AddFolderToPack(*sub, prefix + name + "\\", pack);
}

}  // namespace

void AddFrontEndFilesToPack(const iso::Tree& tree, wad::PackWriter& pack) {
  const auto fife = tree.Root().folders.find("FIFE");
  if (fife != tree.Root().folders.end()) AddFolderToPack(*fife->second, "fife\\", pack);
}

iso::Tree BuildDemoDisc() {
  iso::Tree tree;
  wad::PackWriter pack;  // the files the game reads out of "vantra_2001.wad"
  AddIopModules(tree);
  strings::AddLanguageFiles(tree);
  loading::AddLoadingTable(tree);
  camera::AddRoverScript(tree);
  font::AddDemoFonts(tree);
  texture::AddDemoTextures(tree, pack);
  timeattack::AddResultCodeFile(tree);
  hudfiles::AddHudFiles(tree);
  hudfiles::AddScreenBitmaps(tree);
  hudfiles::AddScreenSkins(pack);
  hudfiles::AddGarageSkins(pack);
  fedata::AddFrontEndData(tree);
  fedata::AddCardIcon(tree);
  sky::AddSkyFiles(tree);
  particle::AddParticleTextures(tree);
  startlight::AddStartLightFiles(tree);
  rig::AddDemoSkins(pack);
  rig::AddTracksideFigures(pack);
  hudfiles::AddCarViewBitmaps(pack);
  flic::AddDemoAnimation(tree);
  movie::AddDemoMovies(tree);
  sound::AddDemoSounds(tree);
  commentary::AddCommentary(tree, VANTRA_COMMENTARY_DIR);
  descriptions::AddDescriptions(pack);
  descriptions::AddSetups(pack);
  const std::vector<circuit::Circuit> circuits = circuit::GenerateAll();
  circuit::AddCircuits(pack, circuits);
  hudfiles::AddTrackMaps(pack, circuits);
  hudfiles::AddHudPackBitmaps(pack);
  landscape::AddLandscapes(pack, circuits);
  tvfiles::AddTvPictures(tree, pack, circuits);
  track::AddCarShapes(pack);
  model::AddDemoModels(tree);
  model::AddWheelFiles(tree);
  // The game mounts the pack in front of the disc and asks only the first source for
  // names under "fife": the front end's files go into the pack too (the loose copies
  // stay for the machines that run without the pack).
  AddFrontEndFilesToPack(tree, pack);
  AddPackArchive(tree, pack);  // last: once every writer has added its packed files
  return tree;
}

iso::WriteOptions DemoDiscOptions() {
  iso::WriteOptions options;
  options.volumeId = "VANTRA_2001";
  return options;
}

}  // namespace mkdisc
