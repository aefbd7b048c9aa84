#pragma once

// host: a fresh machine's presentation: the shared seeds and counters, the caption
// bitmaps' slots and the debug views' markers forgotten.
void Tv_StartUp();
// The developer commands of the debug views (zone "dbg"); the application registers
// them with its own.
void Tv_RegisterCommands();
// The markers "dbg::driverlines" made, and dropping them (a session's end).
int Tv_DriverLineCount();
void Tv_ClearDebugViews();
void Tv_ForgetDebugViews();
