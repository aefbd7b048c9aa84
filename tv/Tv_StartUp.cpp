#include "tv/Tv_StartUp.h"

#include "tv/camera/cam_RaceDirector.h"

void Tv_StartUp() {
  cam_RaceDirector::SetSeed(0);
  g_FlcOverlayActive = 0;
}
