#pragma once
// Scrap Manager: what the application asks of the clipboard.
#include <cstdint>

// Music and annotations copied within the program travel under this type;
// pictures of the selection as SVG and PNG.
inline constexpr char VORN_SCRAP_MIME[] = "application/x-vorn-music";
inline constexpr char VORN_PICTURE_MIME[] = "application/x-vorn-picture";

constexpr int16_t noScrapErr = -100;

struct ScrapStuff {
    int32_t scrapSize; // 1 when the clipboard holds text or copied music, else 0
    void *scrapHandle;
    int16_t scrapCount;
    int16_t scrapState;
    const char *scrapName;
};

ScrapStuff *InfoScrap();
// Counts the clipboard's changes (by this program or another) since the
// first call: what it holds is read again only when this moved.
uint32_t scrap_changes();
// Empties the clipboard: 0, or noScrapErr when there is no clipboard.
int16_t ZeroScrap();
// Puts a picture on the clipboard as SVG (image/svg+xml) and PNG of the
// same area, marked as this program's: 0, or noScrapErr.
int16_t PutScrapPicture(const char *svg, int32_t svg_size, const char *png, int32_t png_size);
// The clipboard still holds the picture PutScrapPicture put there.
bool ScrapHoldsOurPicture();
