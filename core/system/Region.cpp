/*
 * Holds the region word, which starts as 1 and is set back to 1 at each machine start-up.
 */
#include "core/system/Region.h"

int g_Region = 1;

void Region_StartUp() { g_Region = 1; }
