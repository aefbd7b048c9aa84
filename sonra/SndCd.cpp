/*
 * Maps the drive's error codes to message texts and prints the text for the drive's current error.
 */
#include "sonra/SndCd.h"

#include "platform/cd/cdvdman.h"
#include "platform/iop/iopkernel.h"

const char* SndCd_ErrorText(int code) {
  switch (code) {
    case 0: return "No error whatsoever !!\n";
    case 1: return "Error: abort command received !!\n";
    case 19: return "Error: processing command !!\n";
    case 20: return "Error: Not appropriate for disc in drive !!\n";
    case 48: return "Error: problem occurred during read !!\n";
    case 49: return "Error: Cover opened during playback !!\n";
    case 50: return "Error: Outermost track reached !!\n";
    default: return nullptr;
  }
}

int SndCd_ReportError() {
  const int code = iop::sceCdGetError();
  if (const char* text = SndCd_ErrorText(code)) iop::printf("%s", text);
  // Any non-zero code returns 1, including codes with no text, which print nothing.
  return code == 0 ? 0 : 1;
}
