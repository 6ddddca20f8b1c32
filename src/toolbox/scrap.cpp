/*
 * Reads and writes the system clipboard through Qt, fetching it anew on every call and treating a
 * missing clipboard as empty or as noScrapErr. Callers poll the change counter and ask about the
 * contents again only when it has moved. A picture goes out with a private marker format beside
 * its SVG and PNG, and that marker is what later identifies it.
 */
#include "toolbox/scrap.h"
#include "toolbox/pass_guard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

ScrapStuff *InfoScrap()
{
    static ScrapStuff scrap{};
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    // Only this field is ever set; the shared record is overwritten by the next call.
    scrap.scrapSize = data && (data->hasText() || data->hasFormat(VORN_SCRAP_MIME)) ? 1 : 0;
    return &scrap;
}

uint32_t scrap_changes()
{
    static uint32_t changes = 0;
    static bool watching = false;
    // Connects once; while there is no clipboard the flag stays false, so a later call tries
    // again.
    if (!watching) {
        if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            QObject::connect(clipboard, &QClipboard::changed, [] {
                ++changes;
                wake_passes();  // the Paste items follow
            });
            watching = true;
        }
    }
    return changes;
}

int16_t ZeroScrap()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return noScrapErr;
    clipboard->clear();
    return 0;
}

int16_t PutScrapPicture(const char *svg, int32_t svg_size, const char *png, int32_t png_size)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return noScrapErr;
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/svg+xml"), QByteArray(svg, svg_size));
    data->setData(QStringLiteral("image/png"), QByteArray(png, png_size));
    // Tells our own picture from anything another program copied later.
    data->setData(QString::fromLatin1(VORN_PICTURE_MIME), QByteArray("1"));
    // The clipboard takes ownership of data, so it is not deleted here.
    clipboard->setMimeData(data);
    return 0;
}

bool ScrapHoldsOurPicture()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(QString::fromLatin1(VORN_PICTURE_MIME));
}
