/*
 * Keeps one font choice for the console and the application's font dialog; while none is set, the
 * system's fixed-width font stands in.
 */
#include "toolbox/console.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QTextEdit>

#include <optional>

namespace {

std::optional<QFont> chosen_font;

bool run_font_dialog(QWidget *owner, const QFont &initial, QFont *chosen)
{
    bool ok = false;
    *chosen = QFontDialog::getFont(&ok, initial, owner, "Font");
    return ok;
}

QFont console_default() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

} // namespace

FontDialogRunner font_dialog_runner = run_font_dialog;

const QFont *ChangeFont(QWidget *owner)
{
    // The dialog writes to a local, so cancelling leaves the earlier choice untouched.
    QFont picked;
    if (!font_dialog_runner(owner, chosen_font.value_or(console_default()), &picked))
        return nullptr;
    chosen_font = picked;
    // Points into chosen_font: the next choice changes it and DeinitializeFont ends it.
    return &*chosen_font;
}

void SetFont(QTextEdit *edit)
{
    if (edit)
        edit->setFont(chosen_font.value_or(console_default()));
}

void InitializeFont(QTextEdit *edit)
{
    chosen_font = console_default();
    SetFont(edit);
}

void DeinitializeFont() { chosen_font.reset(); }

void ConsoleResize(QTextEdit *edit, int width, int height)
{
    if (edit)
        edit->setGeometry(0, 0, width, height);
}
