/*
 * Turns lights into ".lit" bytes: LitFileBytes frames each light with its kind's tag, a size word
 * and two zero words around the body that LitBodyBytes builds, so each size word equals its body's
 * length.
 */
#include "tools/model/LitWriter.h"

#include <cstring>

namespace model {

namespace {

// Writes v least significant byte first, whatever the host's byte order.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Stores the float's IEEE bit pattern unchanged rather than converting its value.
void PutF(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  Put32(out, u);
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<std::uint8_t> LitBodyBytes(const Light& light) {
  // Room for the whole record first (GCC 12 misreads the growth of an empty vector here).
  std::vector<std::uint8_t> out(4 + light.name.size());
  const auto size = static_cast<std::uint32_t>(light.name.size());
  // The length word is written by hand into the first four bytes because the vector is already
  // sized; every later field is appended.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(size >> (8 * i));
  std::copy(light.name.begin(), light.name.end(), out.begin() + 4);
  out.reserve(out.size() + 64);
  for (float c : light.colour) PutF(out, c);
  // An ambient body ends after its colour: 4 + n + 16 bytes, so 24 for a four-letter name.
  switch (light.kind) {
    case Light::kAmbient: break;
    case Light::kInfinite:
      for (float d : light.direction) PutF(out, d);
      break;
    case Light::kPoint:
      for (float p : light.position) PutF(out, p);
      PutF(out, light.innerRadius);
      PutF(out, light.outerRadius);
      break;
    case Light::kSpot:
      for (float d : light.direction) PutF(out, d);
      for (float p : light.position) PutF(out, p);
      PutF(out, light.innerRadius);
      PutF(out, light.outerRadius);
      PutF(out, light.innerAngle);
      PutF(out, light.outerAngle);
      break;
  }
  return out;
}

std::vector<std::uint8_t> LitFileBytes(const std::vector<Light>& lights) {
  static const char* const kTags[] = {"ALST", "ILST", "PLST", "SLST"};
  std::vector<std::uint8_t> out;
  Put32(out, 1);
  for (const Light& light : lights) {
    // The tag table follows the Kind enum's order, so the kind indexes it directly.
    PutTag(out, kTags[light.kind]);
    const std::vector<std::uint8_t> body = LitBodyBytes(light);
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, 0);
    Put32(out, 0);
  }
  PutTag(out, "LLEN");
  return out;
}

}  // namespace model
