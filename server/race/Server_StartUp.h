// The server's module start-ups, run on the main thread of every machine after the
// core's (Sys_StartUp): modules whose state would otherwise outlive a machine forget it.
#pragma once

void Server_StartUp();
