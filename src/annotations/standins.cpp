// Stand-ins for annotation services whose code is not built yet; each does
// the least its callers rely on. The code that builds one deletes its
// stand-in here; a real definition beside a stand-in fails the link.
#include "annotations/annotations_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/report_error.h"

// The annotation clipboard, duplication and the Edit menu's annotation
// commands are not built yet: each says so and changes nothing.
namespace {
int16_t not_built(const char *what)
{
    report_error(2, "\"%s\" is not available in this version of Vorn yet.", what);
    return 0;
}
} // namespace
int16_t anno_cut_copy(int16_t item, int16_t, Node)
{
    return not_built(item == 4 ? "Cut Annotation" : item == 5 ? "Copy Annotation" : "Clear Annotation");
}
int16_t paste_annotations(Node) { return not_built("Paste Annotation"); }
int16_t clear_duplicates_at_each_system(Node) { return not_built("Clear At Each System"); }
int16_t clear_duplicates_on_each_page(Node) { return not_built("Clear On Each Page"); }
int16_t anno_part_label_clear(Node) { return not_built("Clear In Every Context"); }
int16_t duplicate_at_each_system(Node) { return not_built("Duplicate At Each System"); }
int16_t duplicate_on_each_page(Node) { return not_built("Duplicate On Each Page"); }
int16_t duplicate_in_every_part(Node) { return not_built("Duplicate In Every Context"); }
void align_annotations_dialog() { not_built("Align Annotations"); }
int16_t helper_dialog(int16_t) { return not_built("Helpers"); }
