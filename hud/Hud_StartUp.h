// The HUD's module start-ups, run on the main thread of every machine after the
// renderer's: modules whose state would otherwise outlive a machine forget it.
#pragma once

void Hud_StartUp();
