// The hook loaders call when they meet a record they do not know ("Failed to load
// SurfaceSet", "Unknown Camera Type"). The game reports nothing there: it does nothing.
#pragma once

void Sys_ReportError(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
