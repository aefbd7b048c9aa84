#include "tv/Tv_StartUp.h"

#include "tv/camera/cam_RaceDirector.h"
#include "tv/caption/tv_CaptionBitmaps.h"
#include "tv/director/tv_Director.h"

// Resets the race director's seed, the overlay flag, the refresh counter, the caption bitmaps and
// the debug views.
void Tv_StartUp() {
  cam_RaceDirector::SetSeed(0);
  g_FlcOverlayActive = 0;
  tv_Director::ResetRefreshCounter();
  tv_ForgetCaptionBitmaps();
  Tv_ForgetDebugViews();
}
