// Names of the front end's pictures that the screens look up in tables: the country
// flags, the forecast icons, the roster's pictures, the gallery's pictures and the
// animated sets with their frame counts. The screens and the demo disc's writer
// (tools/frontend) share them. Every name is a texture under "fife/textures"; an animated
// set NAME of n frames is the pictures NAME01 ... NAMEnn.
#pragma once

// The country table: the flag picture of each circuit (calendar order, the first 17
// rows), then of the drivers' nationalities.
inline constexpr int kFeCountryRows = 30;
inline constexpr const char* kFeCountryFlags[kFeCountryRows] = {
    "australi", "malaysia", "brazil",   "sanmarin", "spain",    "austria", "monaco",  "canada",
    "eu",       "france",   "uk",       "germany",  "hungary",  "belgium", "italy",   "usa",
    "japan",    "argentin", "finland",  "luxembou", "netherla", "columbia", "uk",     "germany",
    "france",   "italy",    "spain",    "finland",  "japan",    "uk"};

// The forecast icons by forecast class (no class reaches the sixth).
inline constexpr int kFeForecastIcons = 6;
inline constexpr const char* kFeForecastIcon[kFeForecastIcons] = {"sunny", "overcast", "cloudy",
                                                                  "darkcld", "rainy", "monsoon"};

// The roster's pictures, by team (0-10) or by driver (0-21), printed with the number.
inline constexpr int kFeRosterTeams = 11;
inline constexpr int kFeRosterDrivers = 22;
inline constexpr const char* kFeTeamCarPicture = "car%02d";
inline constexpr const char* kFeTeamLogoPicture = "logo%02d";
inline constexpr const char* kFeDriverPortraitPicture = "portrait%02d";
inline constexpr const char* kFeDriverBadgePicture = "badge%02d";
inline constexpr const char* kFeDriverPicture = "driver%02d";

// The gallery: four sets of ten pictures, "gallery<set><entry>"; a picture's thumbnail
// is its name followed by "thb".
inline constexpr int kFeGallerySets = 4;
inline constexpr int kFeGalleryPictures = 10;
inline constexpr const char* kFeGalleryPicture = "gallery%d%d";

// The animated sets the screens create with their frame counts.
struct fe_AnimatedSet {
  const char* name;
  int frames;
};
inline constexpr fe_AnimatedSet kFeAnimatedSets[] = {
    {"backgd", 5},  {"race", 48},   {"champi", 60}, {"hand", 30},   {"lodsav", 60}, {"arrow", 30},
    {"bonus", 35},  {"option", 10}, {"racpoi", 16}, {"driv", 16},   {"conpoi", 16}, {"racwee", 16},
    {"spctv", 16},
};
