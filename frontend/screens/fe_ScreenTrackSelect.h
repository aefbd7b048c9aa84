// TRACK SELECT (the circuit of a single race, time attack, test session, weekend or
// quick race, from a list of the 17 circuits) and SHOW TRACK (the season's next circuit,
// fixed). Both show the circuit's name, a second line, the lap record, the country flag
// and the turning outline of the circuit.
#pragma once

struct fe_Gadget;

extern fe_Gadget* g_PageTrackSelect;
extern fe_Gadget* g_PageShowTrack;

fe_Gadget* fe_NewTrackSelectPage(fe_Gadget* master);
fe_Gadget* fe_NewShowTrackPage(fe_Gadget* master);

int fe_ScreenTrackSelect(int entering);
int fe_ScreenShowTrack(int entering);

// The per-track tables (calendar order): the lap record and the list's text id.
inline constexpr int kSelectTracks = 17;
extern const char* const g_TrackLapRecords[kSelectTracks];
extern const int g_TrackListTexts[kSelectTracks];

// host: forgets the previous machine's pages.
void fe_ForgetTrackPages();
