// The interim alert window, until alerts run on their templates.
#include "toolbox/dialogs.h"

#include "toolbox/fonts.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Messages are mostly program text, but may carry a file name (UTF-8 on
// this platform) or a piece's own text (the program's code page).
QString message_to_qstring(const std::string &text)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder does its work when the result is converted to a QString, so hasError means
    // something only after this line.
    QString s = utf8(QByteArrayView(text.data(), qsizetype(text.size())));
    // Text in a code page rarely forms valid UTF-8 once it has accented letters, so an error means
    // the bytes are decoded afresh from the start. Plain ASCII reads the same either way.
    if (utf8.hasError())
        s = code_page_text(text.data(), qsizetype(text.size()));
    // Carriage returns become newlines, at which QLabel breaks the line.
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

class AlertDialog : public QDialog {
public:
    explicit AlertDialog(const AlertView &alert) : cancel_item(alert.cancel_item)
    {
        setWindowTitle(QString::fromUtf8(alert.title));
        setModal(true);
        auto *top = new QHBoxLayout;
        if (alert.icon != NO_ICON) {
            auto *icon = new QLabel;
            QStyle::StandardPixmap which = alert.icon == INFORMATION_ICON ? QStyle::SP_MessageBoxInformation
                                                                          : QStyle::SP_MessageBoxQuestion;
            icon->setPixmap(style()->standardIcon(which).pixmap(32, 32));
            top->addWidget(icon, 0, Qt::AlignTop);
        }
        auto *text = new QLabel(message_to_qstring(alert.text));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        top->addWidget(text, 1);

        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        // Items count from 1 and button_items is one past the last. Empty entries are skipped
        // without renumbering: with button_items 4 and no entry 2, the buttons answer 1 and 3.
        for (int16_t item = 1; item < alert.button_items; ++item) {
            if (!alert.buttons[item])
                continue;
            auto *b = new QPushButton(QString::fromUtf8(alert.buttons[item]));
            b->setDefault(item == alert.default_item);
            // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one
            // would then take Enter from the default item.
            b->setAutoDefault(item == alert.default_item);
            connect(b, &QPushButton::clicked, this, [this, item] { answer_with(item); });
            buttons->addWidget(b);
        }
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addLayout(buttons);
    }

    // With cancel_item 0 not even QDialog::reject is called, so the alert stays open until a
    // button is pressed.
    void reject() override
    {
        // Escape and the close box mean Cancel where there is one; the
        // fatal alert has only its Quit button.
        if (cancel_item)
            answer_with(cancel_item);
    }

    // Stays at -1 if the dialog ends by any way other than answer_with.
    AlertAnswer answer{-1, false};

private:
    void answer_with(int16_t item)
    {
        // Shift is read at the moment of the answer, and the answer is set before done() ends
        // exec().
        answer = {item, (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0};
        done(item);
    }

    int16_t cancel_item;
};

} // namespace

// The result comes from the dialog's own field, because exec() returns only the item number and
// not the Shift state.
AlertAnswer run_alert_dialog(const AlertView &alert)
{
    AlertDialog dialog(alert);
    dialog.exec();
    return dialog.answer;
}

// Without an application object there is no cursor to set. The test is made once and remembered,
// so the destructor restores exactly when the constructor has set.
AlertCursor::AlertCursor(bool busy) : active(qGuiApp != nullptr)
{
    if (active)
        QGuiApplication::setOverrideCursor(QCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor));
}

// Qt stacks override cursors, so this brings back the one in force before; nested objects must end
// in reverse order, as scopes do.
AlertCursor::~AlertCursor()
{
    if (active)
        QGuiApplication::restoreOverrideCursor();
}
