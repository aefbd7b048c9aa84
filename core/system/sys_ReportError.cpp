/*
 * Takes a title and printf-style arguments and discards them.
 */
#include "core/system/sys_ReportError.h"

void Sys_ReportError(const char*, const char*, ...) {}
