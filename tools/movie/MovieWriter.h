// The movie muxer: the demo disc's movies, made from generated pictures and a tone.
//
// A movie is an MPEG-2 program stream cut into packs of exactly 2048 bytes (one disc
// sector each): every pack has an MPEG-2 pack header and one PES packet (the first
// pack also the system header), filled up with a padding packet; the last pack ends
// with the program end code. It holds:
// - video stream 0 (0xE0): MPEG-2 video from libavcodec's encoder (4:2:0, 30 pictures a
//   second, a group of 15 pictures with two B pictures between references, fixed
//   quantiser, bit-exact mode so the same build writes the same bytes), ending with the
//   sequence end code; each access unit's first packet carries its PTS and DTS (90 kHz);
// - PCM stream 1 in private stream 1 (0xBD): every payload starts with the 4-byte
//   prefix {0xA1, 0, 0, 0}; the stream opens with a 40-byte header, then 48 kHz 16-bit
//   stereo in blocks of 512 bytes of left samples followed by 512 bytes of right ones.
//
// The sound is interleaved with the video as a program stream's multiplex puts them: the
// sound of a moment goes in with the pictures of that moment (before the packets of the
// first picture decoded at or after it). The player takes video until its decoder's
// input holds 512 KB ahead of the picture on show and drops sound that arrives more than
// about 72 KB (0.375 s) ahead of what plays; so a movie meant for it is coded at a
// constant rate of at least kPlayerPictureBytes a picture (each picture followed by zero
// bytes, the stuffing a video stream may carry before a start code), at which those
// 512 KB hold a quarter of a second and each moment's sound arrives in time.
//
// Pictures: moving bars over a scrolling colour ramp, a bouncing square and the frame
// number in large digits, coloured per movie.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/iso/IsoTree.h"

namespace movie {

inline constexpr int kPackBytes = 2048;
inline constexpr int kFramesPerSecond = 30;
inline constexpr int kSampleRate = 48000;
inline constexpr int kSoundHeaderBytes = 40;
inline constexpr int kSoundBlockBytes = 512;  // one channel's half of a 1024-byte block
inline constexpr std::uint8_t kPcmPrefix0 = 0xA1;
// The smallest picture of a movie the player plays with all its sound: 512 KB of
// decoder input are then at most 7.3 pictures (0.24 s at 30 pictures a second).
inline constexpr int kPlayerPictureBytes = 96 * 1024;

struct Format {
  int width = 512;   // 16 to 512, a multiple of 16
  int height = 512;  // 16 to 512, a multiple of 16
  int frames = 90;
  int hue = 0;       // 0-359: the movie's colour
  double toneHz = 440.0;
  int quantiser = 3;  // 2 (finest) to 31
  int pictureBytes = 0;  // each coded picture stuffed with zeros up to this size (0: as coded)
};

// Frame index of format as rows of RGB bytes (width x height x 3).
std::vector<std::uint8_t> GenerateFrame(const Format& format, int index);

// The sound stream: the 40-byte header ("VTNE", then little-endian u32s: rate, channels
// 2, bytes per sample 2, block bytes 512, the bytes of sample data after the header,
// and zeros) and frames / 30 seconds of the tone in whole 1024-byte blocks, its left
// channel the tone, its right the tone in opposite phase, at a quarter of full scale.
std::vector<std::uint8_t> SoundStream(const Format& format);

// One coded picture in decoding order, with its time stamps in 1/30 s.
struct CodedPicture {
  std::vector<std::uint8_t> bytes;
  std::int64_t pts = 0;
  std::int64_t dts = 0;
};
// Encodes the format's frames. Throws std::runtime_error when libavcodec refuses.
std::vector<CodedPicture> EncodeVideo(const Format& format);

// The program stream of coded pictures and a sound stream (empty: none), each picture
// stuffed with zeros after it up to pictureBytes.
std::vector<std::uint8_t> MuxPss(const std::vector<CodedPicture>& pictures, const std::vector<std::uint8_t>& sound,
                                 int pictureBytes = 0);

// A whole movie file. Throws std::invalid_argument for a format out of range.
std::vector<std::uint8_t> MovieFile(const Format& format);

// The demo disc's movies and their formats, three seconds each at kPlayerPictureBytes a
// picture: "fife\pelk.pss" (512 x 384), "fife\Vantra_Intro.pss" and "fife\Credits.pss"
// (512 x 512).
struct DiscMovie {
  const char* path;
  Format format;
};
const std::vector<DiscMovie>& DemoMovies();
void AddDemoMovies(iso::Tree& tree);

}  // namespace movie
