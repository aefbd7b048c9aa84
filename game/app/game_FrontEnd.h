// The game's way into the front end: the start-up screens in their boot order, then the
// front end itself.
#pragma once

// The boot: the gadget kinds, the region's start-up pages, the
// sound's region, the first loading page, the language choice, the languages and the
// memory-card check.
void Game_BootFrontEnd();
// The commentary's and the texts' languages for a region and the options' language word
// (an unknown region is fatal).
void Game_ChooseLanguages(int region, int language);
// The commentary's language for a region and the options' language, as the language
// choice sends it.
int Game_CommentaryLanguage(int region, int language);
// Prints the settings the front end handed over.
void Game_PrintChoice();
