// The names of the championship: the circuits, the teams and the drivers, in
// championship order. The game lists them as the directories "tracks\", "Teams" and
// "Drivers" of the pack archive, and the disc's description files are named after
// them, so the disc builder and the game share this one table.
#pragma once

namespace names {

inline constexpr int kCircuitCount = 17;
inline constexpr int kTeamCount = 11;
inline constexpr int kDriverCount = 22;

inline constexpr const char* kCircuits[kCircuitCount] = {
    "sanmarin", "spain",    "hockenhe", "hungaror", "indy",     "brazil",
    "france",   "malaysia", "melbourn", "montecar", "canada",   "monza",
    "nurburgr", "silverst", "spa",      "austria",  "suzuka",
};

// What the presentation calls each circuit, in kCircuits order: the number of its weekend
// introduction ("introNo" of its description: title-card time, track-guide pictures and
// track-map row), the name its guide pictures are named after and its map's name.
struct CircuitPresentation {
  int introNo;
  const char* guide;
  const char* map;
};

inline constexpr CircuitPresentation kCircuitPresentation[kCircuitCount] = {
    {14, "imola", "san marino"}, {15, "spain", "spain"},    {8, "germany", "germany"},
    {9, "hungary", "hungary"},   {16, "usa", "indy"},       {3, "brazil", "brazil"},
    {7, "france", "france"},     {12, "malaysia", "malaysia"}, {0, "australia", "australia"},
    {13, "monaco", "monaco"},    {5, "canada", "canada"},   {10, "italy", "italy"},
    {6, "europe", "europe"},     {4, "britain", "great britain"}, {2, "spa", "spa"},
    {1, "austria", "austria"},   {11, "japan", "japan"},
};

inline constexpr const char* kTeams[kTeamCount] = {
    "arcadia", "borealis", "corvane", "delmaro", "estrada", "falkner",
    "galdera", "halvern",  "ironvale", "juniper", "kestrel",
};

struct Driver {
  const char* name;
  int team;             // index into kTeams
  const char* nat_tla;  // three-letter nationality; names the podium's flag bitmap
};

// Two drivers per team, in team order.
inline constexpr Driver kDrivers[kDriverCount] = {
    {"aldana", 0, "ESP"},  {"brevik", 0, "NOR"},  {"castell", 1, "ITA"}, {"duvane", 1, "FRA"},
    {"eklund", 2, "SWE"},  {"farrow", 2, "GBR"},  {"galvani", 3, "ITA"}, {"holtz", 3, "GER"},
    {"iriarte", 4, "ARG"}, {"jansky", 4, "CZE"},  {"korvela", 5, "FIN"}, {"lavelle", 5, "FRA"},
    {"moravec", 6, "CZE"}, {"nordahl", 6, "DEN"}, {"oakes", 7, "AUS"},   {"pellan", 7, "BEL"},
    {"quarles", 8, "USA"}, {"rasmus", 8, "DEN"},  {"solano", 9, "BRA"},  {"tavener", 9, "GBR"},
    {"ulmann", 10, "AUT"}, {"varga", 10, "HUN"},
};

// The pit garages: team t (its number t + 1, 1-11) has the garages 2t + 1 and 2t + 2,
// one for each of its drivers, so driver i's garage is i + 1. The descriptions carry
// these numbers ("teamno", "garageno") and the circuits' pit paths are named after them.
inline constexpr int TeamNumber(int team) { return team + 1; }
inline constexpr int GarageNumber(int driver) { return driver + 1; }

// The path stem of each team's car model, in kTeams order: the model's parts and its
// car data file are this stem followed by "_body", "_ffin", "_bfin", "_nose" and ".car".
inline constexpr const char* kCarModels[kTeamCount] = {
    "cars\\arcadia\\arcadia",   "cars\\borealis\\borealis", "cars\\corvane\\corvane",
    "cars\\delmaro\\delmaro",   "cars\\estrada\\estrada",   "cars\\falkner\\falkner",
    "cars\\galdera\\galdera",   "cars\\halvern\\halvern",   "cars\\ironvale\\ironvale",
    "cars\\juniper\\juniper",   "cars\\kestrel\\kestrel",
};

}  // namespace names
