// Edit > Copy on a marked rectangle of the page: the rectangle's picture
// goes to the system clipboard as SVG (named after the program and the
// document) and as PNG of the same pixels, for other programs to paste.
#include <QByteArray>

#include <algorithm>
#include <string>

#include "editing/editing_services.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "model/report_error.h"
#include "shell/shell_services.h"
#include "toolbox/scrap.h"

void copy_to_clipboard()
{
    if (marked_rect.right == 0) {
        report_error(4, "Logic error in copy_to_clipboard (copypaste.c)");
        return;
    }
    clear_music_clipboard(0);
    if (PARTIALLY_FORMATTED && !reformat_page(current_page, 0))
        return; // interrupted: the page is not complete yet
    // Page units (y upward) to pixels of the offscreen page (y downward),
    // kept on the page.
    Rect r{conv(marked_rect.left), page_pixels.height - conv(marked_rect.bottom), conv(marked_rect.right),
           page_pixels.height - conv(marked_rect.top)};
    r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, page_pixels.width),
         std::min(r.bottom, page_pixels.height)};
    const std::string title = document_spec.name[0] ? file_name_part(document_spec.name) : "";
    QByteArray svg, png;
    if (!plot_picture(r, &svg, &png, "Vorn Music Notation Software", title.c_str()))
        return;
    PutScrapPicture(svg.constData(), int32_t(svg.size()), png.constData(), int32_t(png.size()));
}
