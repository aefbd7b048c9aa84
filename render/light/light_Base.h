// The scene's light sources: four classes on one base. Lights are owned by the global
// light list (light_List::Get), which keeps them in the order they were added (the
// light file's order); trackside code finds them there by name and reads their
// fields. Each light keeps the values it was given (position, direction) and the
// working position and direction it is shaded with, which code sets; a light read
// from a file or copied starts with working direction (1, 0, 0) and position (0, 0, 0).
// Main thread only.
#pragma once

#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"

class io_Stream;

class light_Base {
 public:
  enum Kind : s32 { kPoint = 0, kSpot = 1, kInfinite = 2, kAmbient = 4 };

  light_Base& operator=(const light_Base&) = delete;
  // Frees the name and leaves the global list.
  virtual ~light_Base();

  virtual void Reserved() {}
  // Adds this light's contribution at point p with normal n to the accumulated colour:
  // light colour x material x factor, lane by lane.
  virtual void Shade(Vec4& accumulated, const Vec4& p, const Vec4& n, const Vec4& material) const = 0;
  // A new light of the same class with the same values, added to the global list.
  virtual light_Base* Clone() const = 0;
  // Whether the light reaches a sphere at position with that radius.
  virtual bool Affects(const Vec4& position, float radius) const = 0;
  // The name, or "<unnamed CLASS>" for a light without one.
  virtual const char* GetName() const;

  void SetFlags(s32 flags) { m_Flags = flags; }
  void SetColour(float r, float g, float b, float a);
  void SetPosition(float x, float y, float z);

  s32 m_Kind;
  s32 m_Flags = 3;
  float m_Colour[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  float m_Position[3] = {0.0f, 0.0f, 0.0f};
  char* m_pName = nullptr;

 protected:
  explicit light_Base(s32 kind, const char* name = nullptr);
  // A copy of other's kind, flags, colour, position and name (the derived copies add
  // themselves to the global list).
  light_Base(const light_Base& other);
  // Reads the body's common start: name length n (0: none), n bytes of name, the
  // colour as four 4-byte values. False when the stream ends first or n does not fit.
  bool ReadCommon(io_Stream* stream);
  // Reads count 4-byte floats; false when the stream ends first.
  static bool ReadFloats(io_Stream* stream, float* out, int count);
  // The class's unnamed text.
  virtual const char* UnnamedText() const { return "<unnamed light_Base>"; }
};

// out = normalise(2 (v . n) n - v): v reflected about the normal n.
void Light_Reflect(Vec3& out, const Vec3& n, const Vec3& v);
