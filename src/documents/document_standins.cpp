// Weak stand-ins: the shell's, the engine's and the graphic-element list's
// own definitions replace these as soon as they exist.
#include "documents/document_services.h"

__attribute__((weak)) uint8_t preference_playback_bytes[96] = {};

__attribute__((weak)) int32_t first_inconsistent_playback_bar() { return -1; }
