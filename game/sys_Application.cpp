#include "game/sys_Application.h"

int g_Region = 1;
