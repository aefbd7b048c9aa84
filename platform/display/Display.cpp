#include "platform/display/Display.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/display/Window.h"
#include "platform/dma/Dmac.h"
#include "platform/gif/Gif.h"
#include "platform/gif/GifCapture.h"
#include "platform/gslib/GsLibHost.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/image/Png.h"
#include "platform/input/HostInput.h"
#include "platform/machine/Machine.h"
#include "platform/vif/Vif.h"
#include "platform/vu/Vu.h"

namespace host::display {

namespace {

struct DisplayState {
  MachineOptions options;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> dumpRanges;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> awaitRanges;  // --await-input
  std::vector<std::uint64_t> hashes;
  std::uint64_t presented = 0;        // frames counted at the vertical blanks since boot
  std::FILE* hashFile = nullptr;
  std::unique_ptr<Window> window;
  std::uint64_t shown = 0;            // DISPFB1 writes since boot: the program's frames
  long long captureFrame = -1;        // the frame whose GS input is captured (-1: none)
  std::string capturePath;
};

DisplayState g;

bool Listed(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges, std::uint64_t n) {
  for (const auto& [first, last] : ranges) {
    if (n >= first && n <= last) return true;
  }
  return false;
}

bool Dumped(std::uint64_t frame) { return Listed(g.dumpRanges, frame); }

// Field n of --await-input begins: with the field before it on the window, the machine
// waits until the window's input changes (or the machine stops). The change is then
// what the pads and wheels show from field n on, whatever the host's speed.
void AwaitInput(std::uint64_t n) {
  const std::uint64_t seen = input::Changes();
  gs::FinishDrawing();  // the read-outs asked for so far are handed to the window
  g.window->WaitShown();
  std::fprintf(stderr, "host: field %llu: waiting for the window's input\n", static_cast<unsigned long long>(n));
  host::WaitOnHost([seen] { input::AwaitChange(seen, [] { return host::Stopping(); }); });
}

// The picture sink: a read-out for the window (below).
void ShowPicture(gs::Picture& picture) {
  if (g.window) g.window->Show(picture);
}

// Frame `frame` is the picture shown now. The picture is read only when something
// looks at it (a frame folder lists every frame's hash and writes the chosen ones, the
// window shows it): reading and hashing every field of a headless run cost more than
// drawing it.
void Present(std::uint64_t frame, bool toWindow) {
  ++g.presented;
  const bool show = toWindow && g.window;
  if (!g.hashFile && !show) return;
  if (!g.hashFile) {
    // Only the window looks: the picture is read beside the machine (by the GS model's
    // front thread, where it has one) rather than on the main processor's time.
    gs::ReadPictureLater();
    return;
  }
  gs::Picture picture = CurrentPicture();
  const std::uint64_t hash = PictureHash(picture);
  g.hashes.push_back(hash);
  std::fprintf(g.hashFile, "%llu %016llx\n", static_cast<unsigned long long>(frame),
               static_cast<unsigned long long>(hash));
  if (!g.options.frameDir.empty() && Dumped(frame) && picture.width > 0 && picture.height > 0) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame%06llu.png", static_cast<unsigned long long>(frame));
    image::Image img{picture.width, picture.height, picture.rgba};
    std::string error;
    if (!image::WritePng(g.options.frameDir + name, img, &error)) {
      std::fprintf(stderr, "host: frame %llu not written: %s\n", static_cast<unsigned long long>(frame),
                   error.c_str());
    }
  }
  if (show) g.window->Show(picture);
}

void WriteCapture() {
  const gif::Capture capture = gif::EndCapture();
  std::string error;
  if (!gif::WriteCaptureFile(g.capturePath, capture, &error))
    std::fprintf(stderr, "host: GS capture not written: %s\n", error.c_str());
  else
    std::fprintf(stderr, "host: GS input of frame %lld written to \"%s\" (%zu writes)\n", g.captureFrame,
                 g.capturePath.c_str(), capture.writes.size());
  g.captureFrame = -1;
}

// The program wrote DISPFB1: its frame g.shown starts (the capture of the frame before
// it ends, its own begins).
void FrameShown() {
  const std::uint64_t n = g.shown++;
  if (g.captureFrame < 0) return;
  if (gif::Capturing()) WriteCapture();
  else if (static_cast<std::uint64_t>(g.captureFrame) == n) gif::BeginCapture();
}

// The vertical blank that opens field n: one nanosecond before it, so that the field
// bit is set before the vertical-blank interrupt's handlers read it.
void FieldEnd(std::uint64_t n) {
  Present(n - 1, true);
  if (g.window && Listed(g.awaitRanges, n)) AwaitInput(n);
  gs::SetField(static_cast<int>(n & 1));
  gs::RaiseEvent(1u << 3);  // VSINT
  host::ScheduleEvent(Cpu::Ee, (n + 1) * kFieldNs - 1, [n] { FieldEnd(n + 1); });
}

}  // namespace

bool BootGraphics(const MachineOptions& options, std::string* error) {
  auto refuse = [error](const std::string& why) {
    if (error)
      *error = why;
    else
      std::fprintf(stderr, "host: %s\n", why.c_str());
    return false;
  };
  ShutdownGraphics();
  g.options = options;
  g.hashes.clear();
  g.presented = 0;
  g.dumpRanges.clear();
  std::string why;
  // mend: a frame list that did not parse was reported and the run went on writing no
  // frame; it refuses the boot.
  if (!ParseFrameList(options.frameList, &g.dumpRanges, &why)) return refuse("--frame-list: " + why);
  if (!ParseFrameList(options.awaitInput, &g.awaitRanges, &why)) return refuse("--await-input: " + why);
  if (!g.awaitRanges.empty() && (options.headless || !options.virtualTime))
    return refuse("--await-input needs a window in virtual time (--window --virtual-time): headless there is no "
                  "window's input to wait for, and in real time machine time cannot stand still");
  if (!options.frameDir.empty()) {
    // mend: a frame folder that did not exist left every frame unwritten, one message
    // each, and the run still ended with status 0; the folder is now made (with its
    // parents), and one that cannot be made refuses the boot.
    std::error_code failure;
    std::filesystem::create_directories(options.frameDir, failure);
    if (!std::filesystem::is_directory(options.frameDir))
      return refuse("frame folder \"" + options.frameDir + "\" cannot be made: " +
                    (failure ? failure.message() : std::string("it is not a folder")));
    const std::string list = options.frameDir + "/frames.txt";
    g.hashFile = std::fopen(list.c_str(), "w");
    if (!g.hashFile) return refuse("cannot write \"" + list + "\": " + std::strerror(errno));
  }
  gs::SetDrawingThreads(options.gsThreads);
  gs::Reset();
  gif::Reset();
  vif::ResetVifs();
  vu::ResetVectorUnits();
  dma::Reset();
  gslib::Reset();
  gs::SetField(0);
  g.shown = 0;
  g.captureFrame = -1;
  if (gif::Capturing()) gif::EndCapture();
  gs::SetDisplayHook(FrameShown);
  if (!options.gsCapture.empty()) {
    // The file is made now, so that a name that cannot be written refuses the boot.
    std::FILE* f = std::fopen(options.gsCapture.c_str(), "wb");
    if (!f) return refuse("cannot write \"" + options.gsCapture + "\": " + std::strerror(errno));
    std::fclose(f);
    CaptureFrame(static_cast<std::uint64_t>(options.gsCaptureFrame), options.gsCapture);
  }
  if (!options.headless) {
    g.window = std::make_unique<Window>(options.soundOut.empty());
    if (!g.window->WaitOpened(&why)) {
      g.window.reset();
      return refuse("no window can be opened (" + why + "); --headless runs without one");
    }
    gs::SetPictureSink(ShowPicture);
  }
  host::ScheduleEvent(Cpu::Ee, kFieldNs - 1, [] { FieldEnd(1); });
  return true;
}

void FinishFrames() {
  // mend: the picture shown when the machine stopped was never listed or written, so a
  // run that ended on the fatal error screen left no frame of it; it is now the last
  // frame (the field in progress).
  Present(g.presented, false);
  // A capture still running when the machine stops is written as it stands.
  if (gif::Capturing()) {
    WriteCapture();
  } else if (g.captureFrame >= 0) {
    std::fprintf(stderr, "host: GS capture not written: the program showed %llu frames, not frame %lld\n",
                 static_cast<unsigned long long>(g.shown), g.captureFrame);
    g.captureFrame = -1;
  }
}

void CaptureFrame(std::uint64_t frame, const std::string& path) {
  if (gif::Capturing()) gif::EndCapture();
  g.captureFrame = static_cast<long long>(frame);
  g.capturePath = path;
}

bool CapturePending() { return g.captureFrame >= 0; }

std::uint64_t FramesShown() { return g.shown; }

void ShutdownGraphics() {
  // No read-out is left to reach the window it closes.
  gs::SetPictureSink(nullptr);
  g.window.reset();
  if (g.hashFile) {
    std::fclose(g.hashFile);
    g.hashFile = nullptr;
  }
}

const std::vector<std::uint64_t>& FrameHashes() { return g.hashes; }

std::uint64_t PictureHash(const gs::Picture& picture) {
  // Four independent lanes over pairs of pixels, so the multiplications overlap; then
  // the lanes, the size and the odd pixel folded together.
  constexpr std::uint64_t kMul = 0x9e3779b97f4a7c15ull;
  auto mix = [](std::uint64_t h, std::uint64_t v) {
    h = (h ^ v) * kMul;
    return h ^ (h >> 29);
  };
  std::uint64_t lane[4] = {0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull, 0x082efa98ec4e6c89ull};
  const std::uint32_t* px = picture.rgba.data();
  const std::size_t n = picture.rgba.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    for (int k = 0; k < 4; ++k)
      lane[k] = mix(lane[k], static_cast<std::uint64_t>(px[i + 2 * k]) | static_cast<std::uint64_t>(px[i + 2 * k + 1]) << 32);
  }
  std::uint64_t h = mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(picture.width)),
                        static_cast<std::uint64_t>(static_cast<std::uint32_t>(picture.height)) << 32);
  for (; i < n; ++i) h = mix(h, px[i]);
  for (std::uint64_t l : lane) h = mix(h, l);
  return mix(h, n);
}

gs::Picture CurrentPicture() {
  // The whole buffer is shown in each field (the program draws a full picture per
  // field), so the picture is read as one frame.
  return gs::ReadPicture(true, static_cast<int>((gs::ReadPrivileged(GS_CSR) >> 13) & 1));
}

bool ParseFrameList(const std::string& text, std::vector<std::pair<std::uint64_t, std::uint64_t>>* ranges,
                    std::string* error) {
  ranges->clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(pos, end - pos);
    unsigned long long first = 0, last = 0;
    char extra = 0;
    if (std::sscanf(item.c_str(), "%llu-%llu%c", &first, &last, &extra) == 2 && first <= last) {
      ranges->emplace_back(first, last);
    } else if (std::sscanf(item.c_str(), "%llu%c", &first, &extra) == 1) {
      ranges->emplace_back(first, first);
    } else {
      *error = "bad frame list item \"" + item + "\" (frames are numbers or ranges like 10-20)";
      ranges->clear();
      return false;
    }
    pos = end + 1;
  }
  return true;
}

}  // namespace host::display
