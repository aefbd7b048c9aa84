// The drive's error texts: prints the text of the last error code.
#pragma once

// -> 0 for no error, 1 otherwise (known codes print their text).
int SndCd_ReportError();
// The text of a code, or null for one without a text.
const char* SndCd_ErrorText(int code);
