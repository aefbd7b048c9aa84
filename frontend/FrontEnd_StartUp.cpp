/*
 * Resets every front-end module's static state, so a new machine begins with nothing registered or
 * loaded. It runs each module's forget call in turn and zeroes two globals directly.
 * mc_Manager::ForgetMachine drops the icon and card-thread pointers without freeing them. It also
 * sets both ports idle with polling enabled and clears their status and the failure flag.
 */
#include "frontend/FrontEnd_StartUp.h"

#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_Texture.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/helpers/fe_GameSlot.h"
#include "frontend/helpers/fe_Helpers.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/outline/fe_TrackOutline.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_CardScreens.h"
#include "frontend/screens/fe_ScreenLanguage.h"
#include "frontend/screens/fe_ScreenChamp.h"
#include "frontend/screens/fe_ScreenGallery.h"
#include "frontend/screens/fe_ScreenOptions.h"
#include "frontend/screens/fe_ScreenRaceWeekend.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "frontend/screens/fe_ScreenQuickLoad.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_SetupState.h"
#include "frontend/screens/fe_StartUpScreens.h"

void FrontEnd_StartUp() {
  fe_ForgetGadgetTypes();
  fe_ForgetTextureAreas();
  fe_ForgetTexturePack();
  fe_ForgetFonts();
  // These two globals are reset here directly rather than through a module's forget call.
  g_DualBlend = 0.0f;
  g_FlagCounter = 0;
  fe_ForgetRuntime();
  fe_ForgetPages();
  fe_ForgetMainMenu();
  fe_ForgetSetupState();
  fe_ForgetPrompts();
  fe_ForgetHelpers();
  fe_ForgetGameSlot();
  fe_ForgetTrackOutlines();
  fe_ForgetPopup();
  fe_ForgetStartUpScreens();
  fe_ForgetOptions();
  fe_ForgetRaceWeekend();
  fe_ForgetChamp();
  fe_ForgetGallery();
  // Null clears the language flag gadget that was registered on the previous machine.
  fe_SetLanguageFlagGadget(nullptr);
  mc_Manager::ForgetMachine();
  fe_ForgetCardScreens();
  fe_ForgetQuickLoad();
}
