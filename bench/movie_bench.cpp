// The movie decoder: one 512 x 512 picture of the intro's kind decoded and converted to
// macroblocks (the work of the movie's decode thread per picture). 60 fields a second
// show 30 pictures, so a picture has 33 ms; the figure must leave most of that free.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/mpeg/MpegDecoder.h"
#include "tools/movie/MovieWriter.h"

namespace {

// The coded stream of 30 pictures, ended.
const std::vector<std::uint8_t>& Stream() {
  static const std::vector<std::uint8_t> es = [] {
    const movie::Format format{512, 512, 30, 20, 440.0, 3};
    std::vector<std::uint8_t> s;
    for (const movie::CodedPicture& p : movie::EncodeVideo(format)) s.insert(s.end(), p.bytes.begin(), p.bytes.end());
    s.insert(s.end(), {0x00, 0x00, 0x01, 0xB7});
    return s;
  }();
  return es;
}

void BM_DecodeAndConvertPicture512(benchmark::State& state) {
  const std::vector<std::uint8_t>& es = Stream();
  std::vector<std::uint8_t> out(1u << 20);
  host::mpeg::Decoder decoder;
  std::size_t at = 0;
  std::int64_t pictures = 0;
  for (auto _ : state) {
    // Until the next picture is converted; the stream starts again at its end.
    for (;;) {
      const host::mpeg::Decoder::Event e = decoder.Parse();
      if (e == host::mpeg::Decoder::Event::NeedData) {
        if (at >= es.size()) {
          decoder.Reset();
          at = 0;
          continue;
        }
        const std::size_t n = es.size() - at < 4096 ? es.size() - at : 4096;
        decoder.Give(es.data() + at, n);
        at += n;
      } else if (e == host::mpeg::Decoder::Event::Frame) {
        decoder.ConvertMacroblocks(out.data(), out.size());
        ++pictures;
        break;
      } else if (e == host::mpeg::Decoder::Event::End) {
        decoder.Reset();
        at = 0;
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(pictures);
}
BENCHMARK(BM_DecodeAndConvertPicture512)->Unit(benchmark::kMillisecond);

}  // namespace
