#pragma once
// The debug console's font, and the font chooser it shares with the
// application.
#include <QFont>

class QTextEdit;
class QWidget;

// Runs the font dialog owned by owner, starting from the font chosen last
// (the system font before any choice). The chosen font, or null when the
// dialog was cancelled; it stays the one chosen last.
const QFont *ChangeFont(QWidget *owner);
// The console's text takes the font chosen last.
void SetFont(QTextEdit *edit);
// The system font becomes the console's font.
void InitializeFont(QTextEdit *edit);
// Forgets the chosen font; the next console starts from the system font.
void DeinitializeFont();
// The text fills the console's client area.
void ConsoleResize(QTextEdit *edit, int width, int height);

// The dialog ChangeFont runs; tests replace it so that no dialog blocks.
using FontDialogRunner = bool (*)(QWidget *owner, const QFont &initial, QFont *chosen);
extern FontDialogRunner font_dialog_runner;
