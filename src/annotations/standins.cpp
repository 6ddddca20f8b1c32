// Stand-ins for annotation services whose code is not built yet; each does
// the least its callers rely on. The code that builds one deletes its
// stand-in here; a real definition beside a stand-in fails the link.
#include "annotations/annotations_services.h"

void text_idle() {}
int16_t anno_dialog_event(EventRecord *) { return 0; }
Node line_partner(Node) { return NIL; }
void set_palette_check(int16_t, int16_t) {}
void anno_update_palette() {}

// No text is edited yet.
void text_start(int16_t) {}
Node text_finish() { return NIL; }
