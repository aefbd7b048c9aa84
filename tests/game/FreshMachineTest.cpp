// Machines in a row in one process: each boots fresh, runs the start-up lists as the
// start routine does and then works the console, the string tables, the file system,
// the pad manager, the render device with the scene, a font and the camera manager.
// Every module must forget the previous machine, whose console memory is gone, so
// every machine behaves exactly like the first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/console/con_AliasTable.h"
#include "core/console/con_Bindings.h"
#include "core/console/con_CommandBuffer.h"
#include "core/console/con_Console.h"
#include "core/console/con_Function.h"
#include "core/console/con_FunctionSet.h"
#include "core/console/con_History.h"
#include "core/maths/crt_Random.h"
#include "core/files/fs_FileSystem.h"
#include "core/input/inp_PadManager.h"
#include "core/files/io_Stream.h"
#include "core/text/loc_StringTable.h"
#include "core/memory/mem_Heap.h"
#include "core/memory/mem_Pool.h"
#include "core/system/sys_StartUp.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "game/app/Game_StartUp.h"
#include "core/system/sys_Application.h"
#include "platform/host/Host.h"
#include "platform/pad/PadHost.h"
#include "render/text/FontCache.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/Render_StartUp.h"
#include "render/text/TextObject.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/scene/scn_Scene.h"
#include "tests/support/DiscImage.h"
#include "tools/iso/IsoTree.h"
#include "tools/strings/StringTableWriter.h"
#include "tools/texture/TextureWriter.h"
#include "tools/wad/PackWriter.h"
#include "world/weather/World_StartUp.h"

namespace {

// The packed file: long and repetitive, so the pack stores it compressed.
std::string PackedTable() {
  std::string table;
  for (int i = 0; i < 400; ++i) table += "lap " + std::to_string(i % 70) + "\n";
  return table;
}

// A script, a language list with two tables, a loose file, a pack with a compressed
// entry, and a font with its texture.
iso::Tree SmallDisc() {
  iso::Tree disc;
  disc.AddFile("boot.ini", std::string_view("// start-up script\r\n"
                                            "t::note a; con::alias twice \"t::note b; t::note b\"\r\n"
                                            "twice\r\n"
                                            "t::note end\r\n"));
  disc.AddFile("Resource/Languages.txt", std::string_view("en.str\r\nfr.str\r\n"));
  disc.AddFile("en.str", strings::StringTableBytes({u"[0]", u"Monza"}, 1));
  disc.AddFile("fr.str", strings::StringTableBytes({u"[0]", u"Monza \u00e9t\u00e9"}, 2));
  disc.AddFile("data/loose.txt", std::string_view("on the disc"));
  wad::PackWriter pack;
  const std::string table = PackedTable();
  pack.Add("data\\table.txt", std::vector<std::uint8_t>(table.begin(), table.end()));
  disc.AddFile("vantra_2001.wad", pack.Build());
  disc.AddFile("t/font.txt", std::string_view("2\n"
                                              "10 14 0 0 0 0 0 0 0.25 0.5 65\n"
                                              "12 14 0.25 0 0 0 0 0 0.5 0.5 66\n"));
  texture::AddDump(disc, "t\\font", texture::Solid(32, 32, 0xff80c0ff));
  return disc;
}

std::vector<std::string>* g_Notes = nullptr;

int Note(int argc, char** argv) {
  g_Notes->push_back(argc > 1 ? argv[1] : "");
  return 0;
}

class Named : public cam_Camera {
 public:
  explicit Named(const char* name) : cam_Camera(name) {}
  void SetUpViewport() override {}
  void Activate() override {}
  void Render() override {}
  void Deactivate() override {}
};

void ConsoleLine(const char* line) {
  std::string text(line);
  con_CommandBuffer::Get()->Add(text.data());
  con_Console::Get()->Execute();
}

std::string Narrow(const wchar16* s) {
  std::string out;
  for (; *s; ++s) out += *s < 128 ? static_cast<char>(*s) : '?';
  return out;
}

// What one machine observed, line by line; machines compare these whole.
std::vector<std::string> RunOneMachine(const std::string& disc) {
  std::vector<std::string> seen;
  host::MachineOptions options;
  options.disc = disc;
  const host::RunResult r = host::RunMachine(options, [&seen] {
    // The record outlives the machine, so it lives in host memory.
    auto see = [&seen](const std::string& what) {
      mem_HostAllocScope host;
      seen.push_back(what);
    };
    Sys_StartUp();
    Render_StartUp();
    World_StartUp();
    Game_StartUp();

    // What the previous machine changed in the program's own data starts afresh.
    see("region " + std::to_string(g_Region) + " screen x " + std::to_string(g_Options.screenX) + " rand " +
        std::to_string(crt::rand()));

    // The console: its vocabulary, a script from the disc with an alias, its pools.
    con_Console* console = con_Console::Get();
    console->Init();
    see("console state " + std::to_string(console->State()) + " entries " +
        std::to_string(con_FunctionSet::Get()->Count()));
    std::vector<std::string> notes;
    g_Notes = &notes;
    console->AddCFunction("t", "note", Note);
    see("exec " + std::to_string(console->ExecFile("boot.ini")));
    std::string joined;
    for (const std::string& n : notes) joined += n + " ";
    see("notes " + joined);
    for (mem_Pool* pool : {&con_Function::Pool(), &con_CommandBuffer::Pool(), &con_AliasTable::Pool(),
                           &con_Bindings::Pool(), &con_History::Pool()})
      see(std::string(pool->Name()) + " size " + std::to_string(pool->Size()) + " blocks " +
          std::to_string(pool->BlockCount()) + " free " + std::to_string(pool->FreeBytes()));

    // The string tables.
    loc_StringTable* strings = loc_StringTable::Get();
    see("language " + std::to_string(strings->Language()));
    strings->LoadFile("Resource\\Languages.txt");
    strings->SetLanguage(1);
    see("tables " + std::to_string(strings->Count()) + " string " + Narrow(strings->GetStringUpper(1)));

    // The file system: a loose file, then the pack in front.
    fs_FileSystem& fs = fs_FileSystem::Get();
    int size = 0;
    void* loose = fs.Load("data\\loose.txt", &size);
    see("loose " + (loose ? std::string(static_cast<char*>(loose), static_cast<std::size_t>(size)) : "-"));
    Mem_Free(loose);
    fs.AddArchive("vantra_2001.wad");
    void* packed = fs.Load("DATA/TABLE.TXT", &size);
    see("packed " + std::to_string(size) + " " +
        (packed ? std::string(static_cast<char*>(packed), 12) : std::string("-")));
    Mem_Free(packed);

    // The pad manager with an analogue pad in port 0.
    inp_PadManager* pads = inp_PadManager::Get();
    host::pad::AttachPad(0, 7);
    int frames = 0;
    while (frames < 40 && !pads->Update(0)) ++frames;
    see("pad type " + std::to_string(pads->DeviceType(0)) + " ready after " + std::to_string(frames) + " frames");

    // The render device and the scene, whose variables join the console.
    see("render device " + std::to_string(RenderDevice_Init()));
    scn_Scene* scene = scn_Scene::Get();
    see(std::string("scene ") + (scene ? "made" : "-") + " wire_frame " +
        (con_FunctionSet::Get()->Find("scn", "wire_frame") ? "registered" : "-"));

    // A font through the cache and a line laid out with it.
    Font* font = FontCache::Get()->Acquire("t\\font");
    if (font) {
      TextObject text(font, 0x80ffffff, 16, 100.0f, 50.0f);
      text.SetSpacing(2.0f);
      text.SetText("AB");
      see("font glyphs " + std::to_string(font->GlyphCount()) + " line " + std::to_string(font->GetLineHeight()) +
          " second glyph at " + std::to_string(text.GetGlyph(1).x0));
    } else {
      see("font -");
    }

    // The camera manager, stepped from the console.
    cam_Manager* cameras = cam_Manager::Get();
    Named a("A"), b("B");
    cameras->Add(&a);
    cameras->Add(&b);
    ConsoleLine("cam::select B");
    see(std::string("camera ") + (cameras->GetCurrent() ? cameras->GetCurrent()->GetName() : "-"));
    cameras->Remove(&a);
    cameras->Remove(&b);

    // Leave program data the next machine must not see.
    g_Region = 0;
    g_Options.screenX = 5;
    crt::srand(77);
    return 0;
  });
  seen.push_back("status " + std::to_string(r.status) + " " + r.text);
  return seen;
}

TEST(FreshMachine, EveryMachineInTheProcessBehavesLikeTheFirst) {
  const std::string path = ::testing::TempDir() + "fresh_machine_" + std::to_string(getpid()) + ".iso";
  const iso::Tree disc = SmallDisc();
  testsupport::WriteDiscWithModules(&disc, path);

  const std::vector<std::string> first = RunOneMachine(path);
  // The first machine itself works as it should.
  const std::vector<std::string> expected = {
      "region 1 screen x 0 rand " + std::to_string((1103515245u + 12345u) & 0x7fffffffu),
      "console state " + std::to_string(con_Console::kClosedIdle) + " entries 20",
      "exec 0",
      "notes a b b end ",
  };
  ASSERT_GE(first.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(first[i], expected[i]);
  auto has = [&first](const std::string& line) {
    for (const std::string& s : first)
      if (s == line) return true;
    return false;
  };
  const std::string packed = "packed " + std::to_string(PackedTable().size()) + " " + PackedTable().substr(0, 12);
  for (const std::string& line :
       {std::string("language 6"), std::string("tables 2 string MONZA ?T?"), std::string("loose on the disc"), packed,
        std::string("render device 1"), std::string("scene made wire_frame registered"),
        std::string("font glyphs 2 line 14 second glyph at 112"), std::string("camera B"), std::string("status 0 ")})
    EXPECT_TRUE(has(line)) << line;
  bool pad = false;
  for (const std::string& s : first) pad |= s.rfind("pad type 7 ready after ", 0) == 0;
  EXPECT_TRUE(pad);

  for (int machine = 2; machine <= 3; ++machine) {
    SCOPED_TRACE("machine " + std::to_string(machine));
    EXPECT_EQ(RunOneMachine(path), first);
  }
  std::remove(path.c_str());
}

}  // namespace
