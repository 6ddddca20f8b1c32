#include "toolbox/scrap.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

ScrapStuff *InfoScrap()
{
    static ScrapStuff scrap{};
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    scrap.scrapSize = data && (data->hasText() || data->hasFormat(VORN_SCRAP_MIME)) ? 1 : 0;
    return &scrap;
}

int16_t ZeroScrap()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return noScrapErr;
    clipboard->clear();
    return 0;
}
