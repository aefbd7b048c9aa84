#include "game/app/game_Application.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/console/con_AliasTable.h"
#include "core/console/con_Console.h"
#include "core/system/FrontEndSettings.h"
#include "server/ai/ai_Tracking.h"
#include "core/console/con_Function.h"
#include "core/console/con_Refusals.h"
#include "core/console/con_FunctionSet.h"
#include "core/console/con_CommandBuffer.h"
#include "core/files/cd_File.h"
#include "core/files/fs_FileSystem.h"
#include "core/input/evt_EventSystem.h"
#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/sys_ArgList.h"
#include "core/text/str_String.h"
#include "game/app/game_FrontEnd.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/font/FEGFont.h"
#include "frontend/movie/Vplayer.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "platform/cd/CdDrive.h"
#include "platform/journal/HostJournal.h"
#include "render/device/RenderDevice_Frame.h"
#include "world/weather/wx_Profiles.h"
#include "server/race/race_LapTracker.h"
#include "server/race/vantrasv_Server.h"
#include "tv/Tv_StartUp.h"

namespace {

// The program's one application.
game_Application s_Application;

}  // namespace

game_Application* g_GameApp = nullptr;

game_Application::game_Application() : sys_Application("Vantra 2001") { g_GameApp = this; }

game_Application::~game_Application() {
  if (g_GameApp == this) g_GameApp = nullptr;
}

void game_Application::StartUp() {
  game_Application* app = g_GameApp;
  if (app == nullptr) return;
  app->SetState(0);
  app->SetQuit(0);
  app->SetRender(0);
  app->m_pServer = nullptr;
  app->m_pClient = nullptr;
  app->m_Now = 0.0f;
  app->m_Prev = 0.0f;
  app->SetStepsPerTick(1);
  app->SetRandomGrid(0);
  app->m_GridFromQualifying = 0;
  app->SetPauseAllowed(1);
  app->m_TimeAttackStop = 0;
  app->m_RestartRequest = 0;
  app->m_pArgs = nullptr;
  app->m_CommandLineCount = 0;
  app->m_CommandLineRefused = 0;
  app->m_FrontEndPass = 0;
  app->m_RaceTimeLimitReached = 0;
  app->m_pRunnerDescription = nullptr;
  app->m_TickHook = nullptr;
  app->m_Autopilot = 0;
  app->m_AutopilotApplied = -1;
  g_BroadcastCount = 0;
  g_WeekendSkipFrames = 0;
  ForgetSkinTest();
}

void game_Application::EndClientSession() {
  // mend: the session's game client was written without a check, so a quit event
  // outside a session (in the front end, before the first race) crashed. Without a
  // client the quit word alone ends the loops.
  if (m_pClient != nullptr) m_pClient->SetSessionOver(1);
}

void game_Application::AddCommand(const char* name, Member member) {
  con_Console::Get()->Add(new con_MemberFunction<game_Application>("root", name, this, member));
}

void game_Application::Run() {
  // 1. The variables, the commands, and the pause key.
  con_Console* console = con_Console::Get();
  console->AddBool("root", "debug", &m_Debug, 0, nullptr);
  console->AddInt("root", "numcars", &g_NumCars, 22, nullptr);
  console->AddBool("root", "record", &m_Record, 0, nullptr);
  console->AddBool("root", "playback", &m_Playback, 0, nullptr);
  console->AddBool("root", "append", &m_Append, 0, nullptr);
  console->AddInt("root", "steeringwheel", &g_Options.controller[0], 0, nullptr);
  // The computer drivers read their own word (the server lies below the application).
  console->AddBool("root", "madAI", &ai_Tracking::MadAI(), 0, nullptr);
  console->AddInt("root", "autopilot", &m_Autopilot, 0, nullptr);
  console->AddInt("root", "fastforward", &m_FastForward, 1, nullptr);
  console->AddInt("root", "racesteps", &m_RaceSteps, 0, nullptr);
  AddCommand("newgame", &game_Application::CmdNewGame);
  AddCommand("host_multiplayer", &game_Application::CmdNothing);
  AddCommand("join_multiplayer", &game_Application::CmdJoinMultiplayer);
  AddCommand("quickrace", &game_Application::CmdQuickRace);
  AddCommand("quickquickrace", &game_Application::CmdQuickQuickRace);
  AddCommand("quickrace2", &game_Application::CmdQuickRace2);
  AddCommand("profile_qr", &game_Application::CmdProfileQr);
  AddCommand("timeattack", &game_Application::CmdTimeAttack);
  AddCommand("skintest", &game_Application::CmdSkinTest);
  AddCommand("pause", &game_Application::CmdPause);
  AddCommand("showpic", &game_Application::CmdNothing);
  AddCommand("demorace", &game_Application::CmdDemoRace);
  AddCommand("singlerace", &game_Application::CmdSingleRace);
  AddCommand("loadgame", &game_Application::CmdNothing);
  // The developer's commands of this build.
  AddCommand("play", &game_Application::CmdPlay);
  AddCommand("runsession", &game_Application::CmdRunSession);
  AddCommand("pitboard", &game_Application::CmdPitBoard);
  AddCommand("pitcrew", &game_Application::CmdPitCrew);
  AddCommand("weather", &game_Application::CmdWeather);
  AddCommand("playsound", &game_Application::CmdPlaySound);
  AddCommand("rainlevel", &game_Application::CmdRainLevel);
  AddCommand("frontend", &game_Application::CmdFrontEnd);
  AddCommand("hud", &game_Application::CmdHud);
  Tv_RegisterCommands();
  AddCommand("garage", &game_Application::CmdGarage);
  console->Bind("p", "root", "pause");
  // 2. The console takes no key input.
  console->SetState(con_Console::kClosedIdle);
  // 3. The pack archive in front of the file sources.
  fs_FileSystem::Get().AddArchive("vantra_2001.wad");
  // 4. The weather profiles and the memory-card manager.
  wx_GetProfiles();
  mc_Manager::Start();
  if (m_CommandLineCount > 0 && !CommandLinesOnlySetValues()) {
    // Command lines that run something lead into it (a session, a race, a play, the
    // front end) without the boot; Run ends after them. A line that sets "debug" leads
    // into the debug start-up once the lines have run.
    StartInput();
    RunCommandLines();
    if (m_Debug) RunDebugStartUp();
    return;
  }
  // Command lines that only set values (the region, the field, the autopilot, more file
  // sources) run before the boot, which then goes on with those values as without them.
  // A refused line ends the run: what follows it was meant to run with its value.
  if (m_CommandLineCount > 0) {
    RunCommandLines();
    if (m_CommandLineRefused) return;
  }
  // 5. The debug start-up, then on from step 14.
  // mend: the debug start-up was missing, so the variable only skipped the intro movie
  // and the orbiting debug camera was reached from nowhere.
  if (m_Debug) {
    RunDebugStartUp();
    StartInput();
    for (;;) RunModePass(true);
  }
  // 6-13. The front end's gadgets, the region's start-up screens, the sound, the
  // languages and the memory-card check.
  Game_BootFrontEnd();
  StartInput();
  // 17. The texture cache's (empty) shutdown step; 18. the intro movie.
  if (!m_Debug) PlayMovie("Vantra_Intro.pss", 512, 512);
  // The mode loop, for ever.
  for (;;) RunModePass(true);
}

void game_Application::RegisterTrackEventHandlers() {
  ai_Tracking::RegisterHandler();
  race_LapTracker::RegisterHandler();
  cl_Car::RegisterTrackEventHandlers();
}

void game_Application::StartInput() {
  // 14. The track-event handlers, in their order.
  RegisterTrackEventHandlers();
  // 15. Pads 0 and 1 and wheels 0 and 1 opened.
  inp_PadManager::Get()->Update(0);
  inp_PadManager::Get()->Update(1);
  inp_WheelManager::Get()->Update(0);
  inp_WheelManager::Get()->Update(1);
  // 16. The input journal from the console variables.
  // mend: the start-up handed the journal the three console variables whatever the
  // program's arguments had asked, so "-journal" and "-batch" were switched off again
  // before the first frame. The variables now change the journal only when one is set.
  if (m_Record || m_Playback || m_Append) evt_EventSystem::Get()->SetJournal(m_Record, m_Playback, m_Append);
}

void game_Application::PlayMovie(const char* name, int width, int height) {
  RenderDevice_BeginFrame();
  RenderDevice_EndFrame(1, 1);
  Vplayer_Play(name, width, height);
  RenderDevice_BeginFrame();
  RenderDevice_EndFrame(1, 1);
  // The movie used the video memory: the front end's fonts load their textures again.
  for (int i = 0; i < 4; ++i) {
    if (g_FeFonts[i]) FEGFont::Reload(g_FeFonts[i]);
  }
  for (int i = 0; i < 2; ++i) {
    RenderDevice_BeginFrame();
    RenderDevice_EndFrame(1, 1);
  }
}

int game_Application::CmdJoinMultiplayer(int, char**) {
  SetState(2);
  delete m_pClient;
  m_pClient = nullptr;
  delete m_pServer;
  m_pServer = nullptr;
  return 0;
}

int game_Application::CmdPause(int argc, char**) {
  PauseLoop(argc, 0);
  return 0;
}

int game_Application::CmdFrontEnd(int argc, char** argv) {
  int passes = 1;
  if (argc > 1) {
    char* end = nullptr;
    const long n = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || n < 1 || n > 100) {
      Con_Refuse("frontend: %s passes is none of 1-100", argv[1]);
      return 0;
    }
    passes = static_cast<int>(n);
  }
  Game_BootFrontEnd();
  for (int pass = 0; pass < passes; ++pass) RunModePass(true);
  return 0;
}

void game_Application::Shutdown() {
  // The pointers are cleared too, so that nothing can delete the pair twice.
  EndSession();
}

// ---------------------------------------------------------------------------------------
// The program's arguments

void game_Application::ScanArguments(const sys_ArgList& args) {
  m_pArgs = &args;
  m_CommandLineCount = 0;
  m_CommandLineRefused = 0;
  CommandLine* line = nullptr;
  for (int i = 0; i < args.Count(); ++i) {
    const char* arg = args.Arg(i);
    if (i > 0 && arg[0] == '+') {
      // A command line starts here; its words run to the next "+".
      if (m_CommandLineCount == kMaxCommandLines) {
        Con_Refuse("Too many command lines: '%s' and the lines after it are not run (at most %d)", arg,
                   kMaxCommandLines);
        m_CommandLineRefused = 1;
        return;
      }
      line = &m_CommandLines[m_CommandLineCount++];
      line->first = i;
      line->count = 1;
      continue;
    }
    if (line != nullptr) {
      ++line->count;
      continue;
    }
    // The first test that matches wins.
    if (Str_Find(arg, "QRTJ") != nullptr) {
      g_Region = 2;
    } else if (Str_Find(arg, "QRTU") != nullptr) {
      g_Region = 1;
    } else if (Str_Compare(arg, "-journal") == 0) {
      evt_EventSystem::Get()->SetJournal(1, 0, 0);
    } else if (Str_Compare(arg, "-batch") == 0) {
      evt_EventSystem* events = evt_EventSystem::Get();
      events->SetJournal(0, 1, 0);
      // mend: a replay asked for whose journal was not there, could not be read or was no
      // journal ran on live without a word (headless, until it was killed). The run
      // stops at its start, naming the file.
      if (!events->Replaying()) host::journal::RefuseReplay("-batch: " + events->JournalFault());
    } else if (i > 0) {
      // mend: an argument the program does not know was passed over without a word, so a
      // console command written without its "+" ran nothing, silently. It is refused.
      if (arg[0] == '-')
        Con_Refuse("Unknown argument '%s' (--help lists the program's arguments)", arg);
      else
        Con_Refuse("Unknown argument '%s': a console command starts with '+' (\"+%s ...\"); --help lists the "
                   "program's arguments", arg, arg);
      m_CommandLineRefused = 1;
      return;
    }
  }
}

void game_Application::RunCommandLines() {
  if (m_pArgs == nullptr) return;
  // The lines run in order until one is refused: what follows a refused line was meant
  // to run after it, so none of it runs.
  for (int i = 0; i < m_CommandLineCount && !m_CommandLineRefused; ++i) {
    const int refusals = Con_RefusalCount();
    RunCommandLine(m_CommandLines[i]);
    if (Con_RefusalCount() != refusals) m_CommandLineRefused = 1;
  }
}

namespace {

// The application's variables that a command line may set, and the values each takes.
struct VariableRange {
  const char* name;
  int low;
  int high;
};
constexpr VariableRange kVariableRanges[] = {
    {"numcars", 1, 22}, {"autopilot", 0, 1}, {"fastforward", 1, 60}, {"racesteps", 0, 60}, {"steeringwheel", 0, 1},
};

// A command line that sets a variable gives it one value of its kind (a whole number, a
// number, a word), and for the application's own variables one of the values they take;
// false (with the refusal said) otherwise. A bool variable given no value toggles, as
// the console has it.
bool VariableLineAccepted(int argc, char** argv) {
  const con_Function* entry = nullptr;
  if (std::strchr(argv[0], ':') == nullptr) entry = con_FunctionSet::Get()->Find(con_FunctionSet::Get()->Module(), argv[0]);
  if (entry == nullptr) return true;  // the dispatch finds a zoned entry itself
  if (!entry->IsVariable()) return true;
  const int kind = entry->Kind();
  if (kind == con_Function::kBool && argc == 1) return true;
  if (argc != 2) {
    Con_Refuse("%s: a variable takes one value, not %d", argv[0], argc - 1);
    return false;
  }
  const char* value = argv[1];
  char* end = nullptr;
  if (kind == con_Function::kInt) {
    const long v = std::strtol(value, &end, 10);
    if (end == value || *end != '\0') {
      Con_Refuse("%s: '%s' is not a whole number", argv[0], value);
      return false;
    }
    for (const VariableRange& range : kVariableRanges) {
      if (Str_Compare(argv[0], range.name) == 0 && (v < range.low || v > range.high)) {
        Con_Refuse("%s: %s is none of %d to %d", argv[0], value, range.low, range.high);
        return false;
      }
    }
  } else if (kind == con_Function::kFloat) {
    std::strtod(value, &end);
    if (end == value || *end != '\0') {
      Con_Refuse("%s: '%s' is not a number", argv[0], value);
      return false;
    }
  }
  return true;
}

}  // namespace

bool game_Application::CommandLinesOnlySetValues() const {
  // The commands that set what the game reads as it starts, by zone and name.
  struct Entry {
    const char* zone;
    const char* name;
  };
  static constexpr Entry kValueCommands[] = {
      {"root", "region"}, {"root", "source_wad"}, {"root", "source_dir"}, {"root", "at"},
      {"con", "alias"},   {"con", "bind"},        {"con", "unbind"},
  };
  if (m_pArgs == nullptr) return false;
  con_FunctionSet* registry = con_FunctionSet::Get();
  for (int i = 0; i < m_CommandLineCount; ++i) {
    const char* word = m_pArgs->Arg(m_CommandLines[i].first) + 1;  // without the "+"
    // The entry the line's first word names, found as the dispatch finds it; an alias of
    // that name would run in its place.
    if (con_AliasTable::Get()->Find(word) != nullptr) return false;
    const con_Function* entry = registry->FindWord(word);
    if (entry == nullptr) return false;
    const bool debug = Str_Compare(entry->Zone(), "root") == 0 && Str_Compare(entry->Name(), "debug") == 0;
    bool setsValue = entry->IsVariable() && !debug;
    for (const Entry& command : kValueCommands) {
      if (Str_Compare(entry->Zone(), command.zone) == 0 && Str_Compare(entry->Name(), command.name) == 0)
        setsValue = true;
    }
    if (!setsValue) return false;
  }
  return true;
}

void game_Application::RunCommandLine(const CommandLine& line) {
  // The words are copied into one buffer, each with its terminator, so that the
  // console may cut them in place; they reach the command as they were given (no
  // splitting at ";" or spaces, no quotes).
  char text[kCommandLineSize];
  char* argv[con_CommandBuffer::kMaxWords];
  const char* first = m_pArgs->Arg(line.first) + 1;  // without the "+"
  if (line.count > con_CommandBuffer::kMaxWords) {
    Con_Refuse("Command '%s' has more than %d words and is not run", first, con_CommandBuffer::kMaxWords);
    return;
  }
  int used = 0;
  for (int w = 0; w < line.count; ++w) {
    const char* word = w == 0 ? first : m_pArgs->Arg(line.first + w);
    const int size = Str_Length(word) + 1;
    if (used + size > kCommandLineSize) {
      Con_Refuse("Command '%s' is longer than %d characters and is not run", first, kCommandLineSize - 1);
      return;
    }
    std::memcpy(text + used, word, static_cast<std::size_t>(size));
    argv[w] = text + used;
    used += size;
  }
  if (argv[0][0] == '\0') {
    Con_Refuse("A lone '+' names no command");
    return;
  }
  if (!VariableLineAccepted(line.count, argv)) return;
  if (!con_AliasTable::Get()->Run(line.count, argv) && !con_FunctionSet::Get()->Dispatch(line.count, argv))
    Con_Refuse("Unknown command '%s' (--help lists the commands)", first);
  // Whatever the command queued (an alias's commands) runs now.
  con_Console::Get()->Execute();
}

// ---------------------------------------------------------------------------------------
// Console commands

// mend: a folder or pack that is not on the disc was mounted all the same, as a source
// that finds nothing, and a run that needed it failed later without saying why (the
// front end: "shared textures could not be built"). It is refused, naming it; the pack
// archive keeps its own rule for a pack it cannot open (the boot's demo pack).
int game_Application::CmdSourceDir(int argc, char** argv) {
  // host: the disc image tells its folders; the console's file search finds files only.
  if (argc == 2 && Con_IsDiscName(argv[1]) && !host::cd::FolderExists(argv[1])) {
    Con_Refuse("source_dir: the disc has no folder '%s'", argv[1]);
    return 0;
  }
  return fs_FileSystem::Cmd_SourceDir(argc, argv);
}

int game_Application::CmdSourceWad(int argc, char** argv) {
  if (argc == 2 && Con_IsDiscName(argv[1]) && !cd_Exists(argv[1])) {
    Con_Refuse("source_wad: the disc has no pack archive '%s'", argv[1]);
    return 0;
  }
  return fs_FileSystem::Cmd_SourceWad(argc, argv);
}

int game_Application::CmdRegion(int argc, char** argv) {
  // mend: a name that was none of the three, or a missing one, left the region as it was
  // without a word; it is refused.
  if (argc == 2 && Str_CompareNoCase(argv[1], "japan") == 0) {
    g_Region = 2;
  } else if (argc == 2 && Str_CompareNoCase(argv[1], "usa") == 0) {
    g_Region = 1;
  } else if (argc == 2 && Str_CompareNoCase(argv[1], "europe") == 0) {
    g_Region = 0;
  } else {
    Con_Refuse("usage: region NAME (europe, usa or japan)");
  }
  return 0;
}

int game_Application::CmdNewGame(int, char**) {
  NewSession();
  return 0;
}
