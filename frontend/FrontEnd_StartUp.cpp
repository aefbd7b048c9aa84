#include "frontend/FrontEnd_StartUp.h"

#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_Texture.h"
#include "frontend/gadget/fe_TexturePack.h"

void FrontEnd_StartUp() {
  fe_ForgetGadgetTypes();
  fe_ForgetTextureAreas();
  fe_ForgetTexturePack();
  fe_ForgetFonts();
  g_DualBlend = 0.0f;
  g_FlagCounter = 0;
}
