/*
 * Builds ambient lights, carrying only a name and colour; copies join the global list, and Read
 * keeps a light only when its common start reads whole.
 */
#include "render/light/light_Ambient.h"

#include "render/light/light_List.h"

light_Ambient::light_Ambient(const char* name, const float colour[4]) : light_Base(kAmbient, name) {
  SetColour(colour[0], colour[1], colour[2], colour[3]);
}

light_Ambient::light_Ambient(const light_Ambient& other) : light_Base(other) { light_List::Get()->Add(this); }

light_Ambient* light_Ambient::Read(io_Stream* stream) {
  light_Ambient* light = new light_Ambient;
  if (light->ReadCommon(stream)) return light;
  delete light;
  return nullptr;
}
