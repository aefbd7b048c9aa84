#include "tools/fuzzcorpus/FuzzCorpus.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tools/camera/CameraFileWriter.h"
#include "tools/camera/CameraScriptWriter.h"
#include "tools/commentary/EventTabWriter.h"
#include "tools/frontend/FrontEndDataWriter.h"
#include "tools/iso/IsoWriter.h"
#include "tools/landscape/LandscapeWriter.h"
#include "tools/mesh/MeshWriter.h"
#include "tools/model/WheelFiles.h"
#include "tools/movie/MovieWriter.h"
#include "tools/timeattack/TimeAttackFiles.h"
#include "tools/track/TrackInfoWriter.h"
#include "tools/wad/Lz.h"
#include "tools/wad/PackWriter.h"

namespace mkdisc {

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes& DiscFile(const iso::Tree& disc, const std::string& path) {
  const iso::Tree::File* file = disc.Find(path);
  if (!file) throw std::runtime_error("the demo disc has no \"" + path + "\"");
  return file->data;
}

Bytes Prefixed(std::uint8_t first, const Bytes& rest) {
  Bytes out(rest.size() + 1);
  out[0] = first;
  std::copy(rest.begin(), rest.end(), out.begin() + 1);
  return out;
}

void PutLittle(Bytes& out, const void* value, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(value);
  out.insert(out.end(), p, p + size);
}

// A small image of the disc's own files: the I/O processor's folder and two root
// files, without the trailing zero sectors.
Bytes SmallImage(const iso::Tree& disc) {
  iso::Tree tree;
  for (const char* path : {"iop/ioprp23.img", "iop/sio2man.irx", "iop/padman.irx", "iop/lgdev.irx",
                           "rover_cvars.ini", "resource/loading.bin"})
    tree.AddFile(path, DiscFile(disc, path));
  iso::WriteOptions options;
  options.paddingSectors = 0;
  return iso::ImageBytes(tree, options);
}

mesh::Triangle Triangle(float x, float z, std::int32_t red) {
  mesh::Triangle t;
  t.v[0] = {x, 0, z, red, 128, 64, 128, 0, 0, 0, 1, 0};
  t.v[1] = {x + 1, 0, z, red, 128, 64, 128, 1, 0, 0, 1, 0};
  t.v[2] = {x, 2, z, red, 128, 64, 128, 0, 1, 0, 1, 0};
  return t;
}

// Three polls of a recorded run: one frame time each, pad port 0 present in every
// poll, port 1 empty, wheel 0 in the last.
Bytes Journal() {
  Bytes out;
  for (int poll = 0; poll < 3; ++poll) {
    const float seconds = 1.0f / 60.0f * static_cast<float>(poll + 1);
    out.push_back(1);
    PutLittle(out, &seconds, 4);
    out.push_back(1);
    std::uint8_t pad[20] = {0, 0x73, 0xFF, static_cast<std::uint8_t>(poll == 1 ? 0xBF : 0xFF), 128, 128, 128, 128};
    PutLittle(out, pad, sizeof pad);
    out.push_back(0);
    out.push_back(poll == 2 ? 1 : 0);
    if (poll == 2) {
      std::uint8_t wheel[44] = {18, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x7F, 0xFF, 0xFF};
      PutLittle(out, wheel, sizeof wheel);
    }
    out.push_back(0);
  }
  return out;
}

// A small landscape in one ".cod" file: two textures, a quad-tree of level quads (some
// of them sorted), an unculled backdrop leaf, and its lights after the textures.
Bytes LandscapePatch() {
  const auto quad = [](float x, float z, int t, bool sorted) {
    landscape::Leaf leaf;
    model::Vertex a, b, c, d;
    a.x = x, a.z = z, b.x = x + 4, b.z = z, c.x = x + 4, c.z = z + 4, d.x = x, d.z = z + 4;
    b.u = c.u = c.v = d.v = 1;
    leaf.triangles = {{{a, b, c}, t}, {{a, c, d}, t}};
    leaf.sorted = sorted;
    return leaf;
  };
  landscape::Landscape l;
  l.textures = {{"f\\grey", 0, texture::Solid(16, 16, 0xff808080)}, {"f\\red", 1, texture::Solid(16, 16, 0xff2020e0)}};
  l.trees[0] = {quad(-50, 200, 0, false)};
  l.trees[3] = {quad(-8, 10, 0, false), quad(4, 10, 1, false), quad(-8, 30, 1, false), quad(4, 30, -1, false)};
  l.trees[4] = {quad(-2, 20, 1, true), quad(-2, 40, 1, true)};
  model::Light ambient;
  ambient.name = "ambient";
  model::Light spot;
  spot.kind = model::Light::kSpot;
  spot.name = "startlight01";
  l.lights = {ambient, spot};
  return landscape::Write(l).Single();
}

Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

// A commentary event table with a node of each kind (a link that is also a root among
// them), after its index's 2-byte phrase count, and that index.
Bytes CommentaryTable() {
  commentary::TreeBuilder b;
  for (int e = 0; e < snd::kSndSpeechEventCount; ++e) b.SetRoot(e, b.Silent());
  std::vector<commentary::TreeBuilder::Node> subjects;
  for (int s = 0; s < snd::kSndSubjectValues; ++s) subjects.push_back(b.Phrase(s % 3, 0x10002));
  const auto choose = b.Choose(snd::kSndVarSubject, subjects);
  b.SetRoot(1, b.Sequence({b.Phrase(0), b.Random({choose, b.Phrase(-1)}), b.Link(b.Phrase(2))}));
  b.SetRoot(2, choose);
  b.SetRoot(3, choose);
  const Bytes tab = b.Write();
  Bytes out(tab.size() + 2, 0);
  out[0] = 3;
  std::copy(tab.begin(), tab.end(), out.begin() + 2);
  return out;
}

}  // namespace

std::vector<FuzzSeed> FuzzSeeds(const iso::Tree& disc) {
  std::vector<FuzzSeed> seeds;
  auto fromDisc = [&](const char* target, const char* file, const std::string& path) {
    seeds.push_back({target, file, DiscFile(disc, path)});
  };

  seeds.push_back({"fuzz_camera_file", "cameras.cam",
                   camera::CameraFileBytes({{2, "tv_start", {10, 2, -40}, {}, 3},
                                            {3, "orbit_pit", {0, 5, 0}, {4, 1, 12}, 0},
                                            {2, "rover", {-3, 1.5f, 7}, {}, 0}})});
  fromDisc("fuzz_con_script", "rover_cvars.ini", "rover_cvars.ini");
  fromDisc("fuzz_rpm_bars", "rpmBars.txt", "rpmBars.txt");
  fromDisc("fuzz_font_metrics", "7segmentsmall.txt", "fonts/7segmentsmall.txt");
  fromDisc("fuzz_font_metrics", "hudlabelfont.txt", "fonts/hudlabelfont.txt");
  fromDisc("fuzz_font_metrics", "jig.txt", "fonts/jig.txt");
  fromDisc("fuzz_fe_glyphs", "jig.txt", "fonts/jig.txt");
  {
    texture::Texture levels = texture::Solid(32, 16, 0xff2040c0u);
    levels.levels.push_back(texture::Solid(16, 8, 0).levels[0]);
    seeds.push_back({"fuzz_fe_texture_pack", "two.fetex",
                     fedata::TexturePackBytes({{"one", texture::Solid(16, 16, 0x80808080u)}, {"two", levels}})});
  }
  // The first byte: 1 the binary form, 0 the text form.
  seeds.push_back({"fuzz_fe_outlines", "trackdat2.bin", Prefixed(1, DiscFile(disc, "fife/fedata/trackdat2.bin"))});
  seeds.push_back({"fuzz_fe_outlines", "trackdat2.kgm", Prefixed(0, DiscFile(disc, "fife/fedata/trackdat2.kgm"))});
  seeds.push_back({"fuzz_fe_flag_packets", "strip.flag",
                   fedata::FlagFileBytes({.x = 10, .y = 20, .width = 100, .height = 30, .packets = 3, .columns = 4})});
  seeds.push_back({"fuzz_iso_image", "iop.iso", SmallImage(disc)});
  // The first two bytes: the phrase count of the index the table is checked against.
  seeds.push_back({"fuzz_comm_eventtab", "eventtab.bin", CommentaryTable()});
  seeds.push_back({"fuzz_comm_idx", "comm.idx", commentary::IndexFile({{0, 4000}, {4096, 0}, {4096, 2048}})});
  fromDisc("fuzz_loc_string_file", "english.str", "resource/english.str");
  fromDisc("fuzz_loc_string_file", "japanese.str", "resource/japanese.str");
  {
    // A pack of disc files under names the target loads, one stored raw, two compressed
    // (the demo disc's own pack changes with every file packed in it).
    wad::PackWriter pack;
    pack.Add("a", DiscFile(disc, "resource/loading.bin"), wad::PackWriter::Store::Raw);
    pack.Add("b", DiscFile(disc, "resource/english.str"));
    pack.Add("tracks\\monza.txt", DiscFile(disc, "rover_cvars.ini"));
    seeds.push_back({"fuzz_pak_archive", "three.wad", pack.Build()});
  }
  {
    // One compressed entry after its 2-byte output size.
    const Bytes& text = DiscFile(disc, "resource/english.str");
    const Bytes packed = wad::LzCompress(text);
    Bytes entry(packed.size() + 2);
    entry[0] = static_cast<std::uint8_t>(text.size());
    entry[1] = static_cast<std::uint8_t>(text.size() >> 8);
    std::copy(packed.begin(), packed.end(), entry.begin() + 2);
    seeds.push_back({"fuzz_pak_archive", "english.lz", entry});
  }
  // The first byte: mip skip (bits 0-1) and no shared page (bit 7).
  seeds.push_back({"fuzz_texture_dump", "linewhite.dmp", Prefixed(0x00, DiscFile(disc, "tracks/textures/linewhite.dmp"))});
  seeds.push_back({"fuzz_texture_dump", "7segmentsmall.dmp", Prefixed(0x81, DiscFile(disc, "fonts/7segmentsmall.dmp"))});
  seeds.push_back({"fuzz_simple_mesh", "gantry.msh",
                   mesh::MeshFileBytes({"metal.tga", "sign.tga"},
                                       {{0, {Triangle(0, 0, 200), Triangle(1, 0, 180), Triangle(2, 0, 160),
                                             Triangle(3, 0, 140), Triangle(4, 0, 120)}},
                                        {1, {Triangle(0, 3, 255)}}})});
  seeds.push_back({"fuzz_light_file", "lamps.lts",
                   mesh::LightFileBytes({{"lamp_red_one", 1, 2, 3, {}},
                                         {"lamp_red_two", 4, 2, 3, {1, 2, 3}},
                                         {"floodlight", -20, 15, 60, {}}})});
  fromDisc("fuzz_loading_table", "loading.bin", "resource/loading.bin");
  fromDisc("fuzz_sky_palette", "colstestsky.pal", "tracks/textures/clouddata/colstestsky.pal");
  seeds.push_back({"fuzz_landscape", "patch.cod", LandscapePatch()});
  {
    // Reference sector times of every skill level, one driver's own, one time out of range.
    track::TrackInfo info = track::FreshTrackInfo();
    for (auto& sector : info.sectorTimes) sector = {31.0f, 30.0f, 29.5f, 29.0f};
    info.driverTimes[3][1] = {33.0f, 32.0f, 31.0f, 60.0f};
    info.pitBoxes[0] = {10.0f, 0.5f, -20.0f, 1.5f};
    seeds.push_back({"fuzz_track_info", "monza.bin", track::TrackInfoBytes(info)});
  }
  seeds.push_back({"fuzz_journal_events", "events.jnl", Journal()});
  fromDisc("fuzz_ta_result_code", "tacode.bin", timeattack::kCodeFilePath);
  seeds.push_back({"fuzz_ta_save", "timeattack.sav", timeattack::SampleSaveBytes()});
  seeds.push_back({"fuzz_input_script", "script.txt",
                   Text("# pads and a wheel on cue\n"
                        "0 pad 0 attach 7\n"
                        "0 wheel w attach 18 2\n"
                        "10 pad 0 buttons 0x4000\n"
                        "12 pad 0 stick 2 200\n"
                        "12 pad 0 pressure 5 255\n"
                        "20 pad 0 mode 1\n"
                        "30 wheel w byte 1 40\n"
                        "30 wheel w buttons 0x10\n"
                        "40 pad 1 attach 4\n"
                        "50 pad 1 remove\n"
                        "60 wheel w remove\n")});
  {
    // The wheel model with the first level's blocks only (the rest empty), and the
    // style names.
    std::vector<Bytes> blocks;
    for (int level = 0; level < model::kWheelLevels; ++level)
      for (int block = 0; block < 6; ++block)
        blocks.push_back(level == 0 ? model::LitTrianglePacket({{model::WheelVertex{0, 0, 0, 1, 0, 0, 0, 0},
                                                                 model::WheelVertex{0, 1, 0, 1, 0, 0, 0, 1},
                                                                 model::WheelVertex{0, 0, 1, 1, 0, 0, 1, 0}}})
                                    : Bytes{});
    seeds.push_back({"fuzz_wheel_model", "wheel_model.whl", model::WheelModelBytesOf(blocks)});
    const std::string names = model::WheelNamesText();
    seeds.push_back({"fuzz_wheel_names", "wheelnames.ini", Bytes(names.begin(), names.end())});
  }
  {
    // A camera script using every letter.
    camera::CameraScript script;
    script.positions = 3;
    script.pairs = {{0, "N+CV"}, {1, "W TU2+R A_5"}, {2, "L+s6 TUD3 I D9+S P"}, {1, "+TDU5 C"}};
    const std::string text = camera::CameraScriptText(script);
    seeds.push_back({"fuzz_camera_script", "camscript.txt", Bytes(text.begin(), text.end())});
  }
  {
    // A small movie: its program stream (the first byte places it in the ring) and its
    // video alone (the first byte: pieces of 64 bytes).
    const movie::Format format{48, 32, 8, 40, 440.0, 8};
    const std::vector<movie::CodedPicture> pictures = movie::EncodeVideo(format);
    seeds.push_back({"fuzz_pss_demux", "small.pss", Prefixed(3, movie::MuxPss(pictures, movie::SoundStream(format)))});
    Bytes video;
    for (const movie::CodedPicture& p : pictures) video.insert(video.end(), p.bytes.begin(), p.bytes.end());
    seeds.push_back({"fuzz_mpeg_decode", "small.m2v", Prefixed(63, video)});
  }
  return seeds;
}

void WriteFuzzCorpus(const iso::Tree& disc, const std::string& dir) {
  for (const FuzzSeed& seed : FuzzSeeds(disc)) {
    const std::filesystem::path folder = std::filesystem::path(dir) / seed.target;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::filesystem::path path = folder / seed.file;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write \"" + path.string() + "\"");
  }
}

}  // namespace mkdisc
