// The start-up language choice: six languages (in Japan two) on the "Language Select"
// page, the language's flag on the backdrop.
#pragma once

struct fe_Gadget;

// Builds the page under the master page; 1, or 0 when it cannot be made.
int fe_BuildLanguagePage(fe_Gadget* master);
fe_Gadget* fe_LanguagePage();
// The flag gadget that shows the language under the cursor.
void fe_SetLanguageFlagGadget(fe_Gadget* flag);
// The flag picture of the options' language ("uk" when none is chosen).
const char* fe_LanguageFlagName();
int fe_ScreenLanguage(int entering);
