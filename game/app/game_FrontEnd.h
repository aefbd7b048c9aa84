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
// A race or session started by a console command comes without the boot, where the
// texts are loaded: when no language list is loaded yet, loads the region's and selects
// the region's default language (English in Europe, American English in America,
// Japanese in Japan), as the boot does before a language is chosen.
void Game_LoadRegionTexts();
// Prints the settings the front end handed over.
void Game_PrintChoice();
