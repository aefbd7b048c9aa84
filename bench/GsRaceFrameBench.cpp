// A recorded race-like frame replayed through the GS model: the landscape of the first
// generated circuit seen from its racing line, the 22 cars of the grid (LOD meshes of
// the demo disc's teams) on the line ahead, and a column of text. The frame is drawn
// once by the whole machine (render device, VU1, GIF) and captured
// (host::display::CaptureFrame, as --gs-capture does); BM_RaceFrameReplay then loads
// the captured GS state and sends the captured writes again, each iteration one frame,
// and reports frames per second; BM_RaceFrameStages reports where the time goes. Both
// draw with the drawing threads VANTRA_GS_THREADS asks for (by default as many as the
// game takes; 1: none but the caller's), a frame ending when every pixel is drawn, and
// report wall time.
//
// VANTRA_GS_CAPTURE=FILE replays that capture (one written by the game's --gs-capture)
// in place of the recorded frame; when FILE does not exist, the race frame is recorded
// into it and kept.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "core/iop/iop_Modules.h"
#include "core/maths/math_Float.h"
#include "core/system/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/gif/GifCapture.h"
#include "platform/gs/Gs.h"
#include "platform/gs/GsBands.h"
#include "platform/gs/GsFront.h"
#include "platform/gs/GsSpan.h"
#include "platform/gs/GsState.h"
#include "platform/host/Host.h"
#include "render/camera/cam_Manager.h"
#include "render/camera/cam_Rover.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "render/landscape/LandscapeRenderable.h"
#include "render/mesh/LodMeshGroup.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_Scene.h"
#include "render/text/FontCache.h"
#include "render/text/TextObject.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/font/FontWriter.h"
#include "tools/iso/IsoWriter.h"
#include "tools/landscape/LandscapeGenerator.h"
#include "tools/mkdisc/IopModules.h"
#include "tools/model/CarModels.h"
#include "bench/BenchIterations.h"

namespace {

constexpr int kCircuit = 0;
constexpr int kCars = 22;
constexpr int kWarmUpFrames = 8;

const circuit::Circuit& Circuit() {
  static const circuit::Circuit c = circuit::Generate(kCircuit);
  return c;
}

std::string DiscPath() {
  iso::Tree tree;
  mkdisc::AddIopModules(tree);
  for (auto& [name, bytes] : landscape::LandscapeFiles(Circuit(), kCircuit)) tree.AddFile(name, std::move(bytes));
  model::AddDemoModels(tree);
  font::AddDemoFonts(tree);
  const std::string p = "/tmp/bench_gs_race_" + std::to_string(getpid()) + ".iso";
  iso::WriteImageFile(tree, iso::WriteOptions{}, p);
  return p;
}

// A matrix at racing-line point `at` (plus `side` metres to the right and `up` over
// the line), facing along the line.
Matrix44 OnLine(std::size_t at, float side, float up) {
  const std::vector<circuit::Point>& line = Circuit().Find("racingline")->points;
  const circuit::Point& p = line[at % line.size()];
  const circuit::Point& q = line[(at + 10) % line.size()];
  const float yaw = Float_Atan2(q.x - p.x, q.z - p.z);
  Matrix44 m;
  Matrix44::RotationY(m, yaw);
  m.m[3][0] = p.x + side * m.m[0][0], m.m[3][1] = p.y + up, m.m[3][2] = p.z + side * m.m[0][2], m.m[3][3] = 1.0f;
  return m;
}

// The text of the frame: a timing column down the left and a lap line at the top right.
class TextColumn : public scn_Renderable {
 public:
  TextColumn() : scn_Renderable(LAYER_OVERLAYFORE) {
    Font* font = FontCache::Get()->Acquire(font::DemoFonts().front().name.c_str());
    float y = 24.0f;
    for (int p = 1; p <= 12; ++p) {
      auto line = std::make_unique<TextObject>(font, 0x80ffffff, 40, 16.0f, y);
      line->Printf("P%-2d CAR %02d  1:%02d.%03d", p, (p * 7) % kCars + 1, 20 + p, (p * 379) % 1000);
      y += line->GetLineHeight() + 2.0f;
      m_lines.push_back(std::move(line));
    }
    auto lap = std::make_unique<TextObject>(font, 0x80ffffff, 40, 490.0f, 24.0f);
    lap->SetAlignment(2);
    lap->Printf("LAP 3/58  +0.750");
    m_lines.push_back(std::move(lap));
  }
  void Draw() override {
    for (const auto& line : m_lines) line->Draw(0, 0, nullptr);
  }

 private:
  std::vector<std::unique_ptr<TextObject>> m_lines;
};

// Draws the race-like frame in a machine and captures the GS input of one frame into
// `keep` (a file of its own when empty). Returns the capture file's name, or "" with
// the reason in *error.
std::string RecordRaceFrame(const std::string& keep, std::string* error) {
  const std::string disc = DiscPath();
  const std::string path = keep.empty() ? "/tmp/bench_gs_race_" + std::to_string(getpid()) + ".gscap" : keep;
  host::MachineOptions options;
  options.disc = disc;
  std::string failure;
  const host::RunResult run = host::RunMachine(options, [&] {
    host::display::BootGraphics(options);
    Sys_StartUp();
    Render_StartUp();
    iop_Modules::Get();
    con_Console::Get()->Init();
    Renderer::Get()->Init();
    g_FarDistance = landscape::kFarZ;
    const std::string stem = "tracks\\" + Circuit().name + "\\" + Circuit().name;
    scn_Scene::Get()->LoadLandscape(stem.c_str());
    LandscapeRenderable* land = scn_Scene::Get()->GetLandscape();
    if (!land) {
      failure = "the landscape does not load";
      return 0;
    }
    land->m_NearBand = landscape::kNearLOD;
    land->m_FarBand = landscape::kFarLOD;

    // The camera 2 m over racing-line point `start`; the grid in pairs ahead of it.
    const std::size_t lineSize = Circuit().Find("racingline")->points.size();
    const std::size_t start = lineSize / 8;
    std::vector<std::unique_ptr<LodMeshGroup>> groups;
    std::vector<std::unique_ptr<LodMeshInstance>> cars;
    for (int c = 0; c < kCars; ++c) {
      const std::string car = model::CarModelStem(c / 2);
      groups.push_back(std::make_unique<LodMeshGroup>());
      const Matrix44 at = OnLine(start + 4 + 3 * static_cast<std::size_t>(c / 2), c % 2 ? 1.6f : -1.6f, 0.0f);
      for (const char* part : model::kCarParts) {
        cars.push_back(std::make_unique<LodMeshInstance>((car + part).c_str(), 0));
        cars.back()->SetMatrix(at, 0.0f);
        cars.back()->m_Swap = c % 2;
        groups.back()->Add(cars.back().get());
      }
    }
    TextColumn text;
    const Matrix44 view = OnLine(start, 0.0f, 2.0f);
    const float yaw = Float_Atan2(view.m[2][0], view.m[2][2]);
    auto camera = std::make_unique<cam_Rover>(Vec3{view.m[3][0], view.m[3][1], view.m[3][2]}, yaw, 0.05f, 0.0f, 0.5f,
                                              1100.0f, 0.4636476f);
    cam_Manager* manager = cam_Manager::Get();
    manager->Add(camera.get());
    manager->Select(camera.get());
    auto frame = [manager] {
      manager->Update(0.0f);
      manager->RenderFrame();
      manager->PostRender();
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    // The next frame the render device shows, from its display-buffer write to the next.
    host::display::CaptureFrame(host::display::FramesShown(), path);
    for (int i = 0; i < 4 && host::display::CapturePending(); ++i) frame();
    if (host::display::CapturePending()) failure = "the frame was not captured";
    manager->Remove(camera.get());
    groups.clear();
    cars.clear();
    scn_Scene::Get()->FreeLandscape();
    return 0;
  });
  std::remove(disc.c_str());
  if (run.status != 0) failure = "the machine stopped: " + run.text;
  if (!failure.empty()) {
    *error = failure;
    return "";
  }
  return path;
}

// The capture to replay: VANTRA_GS_CAPTURE, or the race frame recorded once.
const host::gif::Capture* RaceFrame(std::string* error) {
  static std::string failure;
  static const std::unique_ptr<host::gif::Capture> capture = []() -> std::unique_ptr<host::gif::Capture> {
    const char* given = std::getenv("VANTRA_GS_CAPTURE");
    const std::string kept = given ? given : "";
    const bool exists = !kept.empty() && std::filesystem::exists(kept);
    const std::string path = exists ? kept : RecordRaceFrame(kept, &failure);
    if (path.empty()) return nullptr;
    auto c = std::make_unique<host::gif::Capture>();
    const bool read = host::gif::ReadCaptureFile(path, c.get(), &failure);
    if (kept.empty()) std::remove(path.c_str());
    return read ? std::move(c) : nullptr;
  }();
  *error = failure;
  return capture.get();
}

void BM_RaceFrameReplay(benchmark::State& state) {
  std::string error;
  const host::gif::Capture* capture = RaceFrame(&error);
  if (!capture) return state.SkipWithError(error.c_str());
  host::gs::SetDrawingThreads(BenchGsThreads());
  if (!host::gif::LoadCaptureState(*capture, &error)) return state.SkipWithError(error.c_str());
  // One frame untimed first: it starts the drawing threads and touches their queue's
  // memory for the first time.
  host::gif::ReplayCaptureWrites(*capture);
  host::gs::FinishDrawing();
  for (auto _ : state) {
    state.PauseTiming();
    host::gif::LoadCaptureState(*capture, nullptr);
    state.ResumeTiming();
    host::gif::ReplayCaptureWrites(*capture);
    host::gs::FinishDrawing();
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["writes"] = static_cast<double>(capture->writes.size());
  state.counters["gs_threads"] = host::gs::DrawingThreads();
}
BENCHMARK(BM_RaceFrameReplay)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same replay with its host time split by stage, as shares of the frame: image
// transfers (runs of image data, each sent in one call as the replay sends it, timed a
// run at a time), each kind of primitive (from its drawing kick to its last pixel,
// timed by the GS model) and the rest (register writes and vertex kicks that draw
// nothing, and the driver's gathering of image runs). The timing itself adds a little to the
// primitives' shares. With drawing threads the shares are the caller's: a primitive's
// set-up and its handing over to the threads, and the times it waited for them on the
// way (wait%, waits/frame, of which the last at the frame's end, end_wait%); each
// thread's drawing is given as its share of the frame (thread_busy%, the mean, and
// thread_busy_min%, thread_busy_max%), and records/frame counts what was handed over;
// front_busy% is the front thread's time taking the writes (its waits for the drawing
// threads at the frame's end left out).
void BM_RaceFrameStages(benchmark::State& state) {
  using host::gs::detail::DrawProfile;
  std::string error;
  const host::gif::Capture* capture = RaceFrame(&error);
  if (!capture) return state.SkipWithError(error.c_str());
  host::gs::SetDrawingThreads(BenchGsThreads());
  if (!host::gif::LoadCaptureState(*capture, &error)) return state.SkipWithError(error.c_str());
  DrawProfile& profile = host::gs::detail::Profile();
  profile = DrawProfile{};
  profile.on = true;
  host::gs::detail::TimeBands(true);
  host::gs::detail::TimeFront(true);
  std::uint64_t endWaitNs = 0;
  const std::uint64_t matchedBefore = host::gs::detail::TransferWordsMatched();
  std::uint64_t transferNs = 0, totalNs = 0;
  using Clock = std::chrono::steady_clock;
  const auto ns = [](Clock::time_point a, Clock::time_point b) {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count());
  };
  std::vector<std::uint64_t> image;
  for (auto _ : state) {
    state.PauseTiming();
    host::gif::LoadCaptureState(*capture, nullptr);
    state.ResumeTiming();
    const auto start = Clock::now();
    const std::vector<host::gif::CaptureWrite>& writes = capture->writes;
    for (std::size_t i = 0; i < writes.size();) {
      if (writes[i].address != host::gif::kCaptureImageData) {
        host::gs::WriteRegister(writes[i].address, writes[i].value);
        ++i;
        continue;
      }
      // A run of image words goes in one call, as ReplayCaptureWrites and the GIF send it.
      image.clear();
      for (; i < writes.size() && writes[i].address == host::gif::kCaptureImageData; ++i) {
        std::uint64_t v = writes[i].value;
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
        image.push_back(v);
      }
      const auto run = Clock::now();
      host::gs::WriteHwregWords(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
      transferNs += ns(run, Clock::now());
    }
    const auto end = Clock::now();
    host::gs::FinishDrawing();
    endWaitNs += ns(end, Clock::now());
    totalNs += ns(start, Clock::now());
  }
  profile.on = false;
  const host::gs::detail::BandStats bands = host::gs::detail::Stats();
  const host::gs::detail::FrontStats front = host::gs::detail::FrontStatistics();
  host::gs::detail::TimeBands(false);
  host::gs::detail::TimeFront(false);
  const double total = static_cast<double>(totalNs);
  std::uint64_t drawn = 0;
  const char* names[] = {"untextured", "textured_triangles", "sprites", "points_lines"};
  for (int k = 0; k < host::gs::detail::kDrawKindCount; ++k) {
    state.counters[std::string(names[k]) + "%"] = 100.0 * static_cast<double>(profile.ns[k]) / total;
    state.counters[std::string(names[k]) + "/frame"] =
        static_cast<double>(profile.primitives[k]) / static_cast<double>(state.iterations());
    drawn += profile.ns[k];
  }
  state.counters["transfers%"] = 100.0 * static_cast<double>(transferNs) / total;
  // Image data words that matched what memory held and were only compared.
  state.counters["words_compared/frame"] =
      static_cast<double>(host::gs::detail::TransferWordsMatched() - matchedBefore) / static_cast<double>(state.iterations());
  state.counters["rest%"] = 100.0 * (total - static_cast<double>(drawn + transferNs + endWaitNs)) / total;
  const double frames = static_cast<double>(state.iterations());
  const int threads = host::gs::DrawingThreads();
  state.counters["gs_threads"] = threads;
  if (threads > 1) {
    state.counters["end_wait%"] = 100.0 * static_cast<double>(endWaitNs) / total;
    state.counters["wait%"] = 100.0 * static_cast<double>(bands.waitNs) / total;
    state.counters["waits/frame"] = static_cast<double>(bands.waits) / frames;
    state.counters["room_waits/frame"] = static_cast<double>(bands.roomWaits) / frames;
    state.counters["slot_waits/frame"] = static_cast<double>(bands.slotWaits) / frames;
    state.counters["records/frame"] = static_cast<double>(bands.records) / frames;
    state.counters["wakes/frame"] = static_cast<double>(bands.wakes) / frames;
    double sum = 0, lo = 1e30, hi = 0;
    for (int k = 0; k < threads; ++k) {
      const double busy = static_cast<double>(bands.busyNs[k]);
      sum += busy, lo = std::min(lo, busy), hi = std::max(hi, busy);
    }
    state.counters["thread_busy%"] = 100.0 * sum / threads / total;
    // The front thread's time taking the writes: where it nears 100 it bounds the frame.
    state.counters["front_busy%"] = 100.0 * static_cast<double>(front.busyNs) / total;
    state.counters["thread_busy_min%"] = 100.0 * lo / total;
    state.counters["thread_busy_max%"] = 100.0 * hi / total;
  }
}
BENCHMARK(BM_RaceFrameStages)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

}  // namespace
