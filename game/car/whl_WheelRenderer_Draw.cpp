// The wheel renderer's passes: packets and textures.
#include "game/car/whl_WheelRenderer.h"

void whl_WheelRenderer::DrawPasses() {}

void whl_WheelRenderer::DrawMirrorPass() {}
