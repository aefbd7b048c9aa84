#include "frontend/screens/fe_ScreenMain.h"

#include "core/text/loc_StringTable.h"
#include "frontend/helpers/fe_Prompts.h"

int fe_ScreenMain(int entering) {
  if (entering) fe_SetButtonPrompts(nullptr, nullptr, nullptr, nullptr);
  return 0;
}
