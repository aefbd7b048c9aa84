// The ambient light: a colour that the list's ambient query returns; it adds nothing
// when shading and reaches nothing.
#pragma once

#include "render/light/light_Base.h"

class light_Ambient : public light_Base {
 public:
  light_Ambient(const char* name, const float colour[4]);
  light_Ambient(const light_Ambient& other);
  // Reads an ambient body (name, colour); null when the stream ends first.
  static light_Ambient* Read(io_Stream* stream);

  void Shade(Vec4& accumulated, const Vec4& p, const Vec4& n, const Vec4& material) const override {}
  light_Base* Clone() const override { return new light_Ambient(*this); }
  bool Affects(const Vec4& position, float radius) const override { return false; }

 protected:
  const char* UnnamedText() const override { return "<unnamed light_Ambient>"; }

 private:
  light_Ambient() : light_Base(kAmbient) {}
};
