// The yes/no or OK popup of fe_MessageBox: a box over the current screen's page with
// three lines and, for a question, the answers 687 (no, left) and 686 (yes, right).
// Left or right toggles the answer, accept closes the box and gives the saved handler
// back; when a card port is given and its card goes, the box closes with -1.
#pragma once

// The answer of the last popup: 1 yes, 0 no (or OK), -1 the card went.
extern int g_PopupAnswer;

void fe_OpenPopup(const char16_t* line1, const char16_t* line2, const char16_t* line3, int kind, int port, int font);
int fe_ScreenPopup(int entering);
// Whether a popup is open.
int fe_PopupOpen();

// host: forgets the previous machine's popup.
void fe_ForgetPopup();
