// Stand-ins for annotation services whose code is not built yet; each does
// the least its callers rely on. The code that builds one deletes its
// stand-in here; a real definition beside a stand-in fails the link.
#include "annotations/annotations_services.h"

void set_palette_check(int16_t, int16_t) {}
void anno_update_palette() {}
// The palette keeps the size it opened with.
void size_palette_window() {}
