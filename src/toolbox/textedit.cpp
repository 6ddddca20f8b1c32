// TextEdit records over a rich-text edit widget laid over the window they
// edit in: the widget types, selects and formats; the record is refreshed
// from it after every change.
#include "toolbox/textedit.h"
#include "toolbox/textedit_keys.h"

#include "toolbox/code_page.h"
#include "toolbox/event_input.h"
#include "toolbox/fonts.h"
#include "toolbox/pass_guard.h"
#include "toolbox/memory.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

int te_format_queries = 0;

namespace {

// The character set a format was given (the widget has no such attribute).
constexpr int charset_property = QTextFormat::UserProperty + 1;

// The focus before TEActivate, given back by TEDeactivate.
QPointer<QWidget> focus_before_activate;
// Set by TEInsert: the next TEClick places the caret by a forwarded click,
// and until then the widget's own clicks are not the application's.
bool click_forwarding = false;

int text_length(const QTextEdit *edit)
{
    return edit->document()->characterCount() - 1;
}

// Puts text in place of the cursor's selection, cutting it where the
// widget's text would grow past its limit.
void insert_limited(QTextEdit *edit, const std::function<void(QTextCursor &)> &insert)
{
    QTextCursor cursor = edit->textCursor();
    int kept = text_length(edit) - (cursor.selectionEnd() - cursor.selectionStart());
    int at = cursor.selectionStart();
    insert(cursor);
    int excess = text_length(edit) - teMaxLength;
    if (excess > 0) {
        int inserted = text_length(edit) - kept;
        cursor.setPosition(at + inserted - excess);
        cursor.setPosition(at + inserted, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    edit->setTextCursor(cursor);
}

// One line of text, no scroll bars: the edit widget of a TextEdit record.
class TextEditWindow : public QTextEdit {
public:
    explicit TextEditWindow(QWidget *parent) : QTextEdit(parent)
    {
        setProperty("vornTextEdit", true);
        setLineWrapMode(QTextEdit::NoWrap);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        document()->setDocumentMargin(1);
        // The edit stands over the window's own drawing (a page of music):
        // what lies beside the text shows through rather than being
        // blanked while the text is typed.
        QPalette clear = palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        setPalette(clear);
        viewport()->setAutoFillBackground(false);
        QFont gui = QApplication::font();
        gui.setPixelSize(12);
        setFont(gui);
    }

protected:
    bool event(QEvent *e) override
    {
        // The widget would take these keys as its own (an undo of its own
        // typing, a cut the record never hears of): they are the Edit
        // menu's, whose commands edit the text through the record.
        if (e->type() == QEvent::ShortcutOverride && edit_menu_key(static_cast<QKeyEvent *>(e))) {
            e->ignore();
            return true;
        }
        return QTextEdit::event(e);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (edit_menu_key(e)) {
            e->accept();
            return;
        }
        // A character that would take the text past its limit is refused.
        QString text = e->text();
        bool printable = !text.isEmpty() && text[0] >= QChar(' ') && text[0] != QChar(0x7F) &&
                         !(e->modifiers() & Qt::ControlModifier);
        QTextCursor cursor = textCursor();
        int after = text_length(this) - (cursor.selectionEnd() - cursor.selectionStart()) + int(text.size());
        if (!printable || after <= teMaxLength)
            QTextEdit::keyPressEvent(e);
        // Keys are the widget's alone; none goes on to the window below.
        e->accept();
    }
    void insertFromMimeData(const QMimeData *source) override
    {
        insert_limited(this, [&](QTextCursor &) { QTextEdit::insertFromMimeData(source); });
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        QTextEdit::mousePressEvent(e);
        pass_on(e, WM_LBUTTONDOWN);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QTextEdit::mouseReleaseEvent(e);
        pass_on(e, WM_LBUTTONUP);
    }

private:
    // Clicks also reach the application as clicks in the window below.
    void pass_on(QMouseEvent *e, uint32_t message)
    {
        QWidget *below = parentWidget();
        if (click_forwarding || !below || e->button() != Qt::LeftButton)
            return;
        GrafPtr window = record_of(below);
        if (!window)
            return;
        InputScope scope(e->globalPosition().toPoint(), modifiers_of(e->modifiers(), e->buttons()));
        QPoint at = viewport()->mapTo(window->hwnd, e->position().toPoint());
        dispatch_event(window->hwnd, message, 0, intptr_t((at.y() << 16) | (at.x() & 0xFFFF)));
    }
};

QTextEdit *edit_of(TEHandle te)
{
    return te && *te && (*te)->inPort ? (*te)->inPort->hwnd : nullptr;
}

void store_selection(TEHandle te, const QTextEdit *edit)
{
    QTextCursor cursor = edit->textCursor();
    (*te)->selStart = int16_t(cursor.selectionStart());
    (*te)->selEnd = int16_t(cursor.selectionEnd());
}

void select(QTextEdit *edit, int start, int end)
{
    int length = text_length(edit);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(std::clamp(start, 0, length));
    cursor.setPosition(std::clamp(end, 0, length), QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

// The font a format shows in: what it sets, the widget's font for the rest.
QFont font_of(const QTextEdit *edit, const QTextCharFormat &format)
{
    return format.font().resolve(edit->document()->defaultFont());
}

int pixel_size(const QTextEdit *edit, const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return int(std::lround(font.pointSizeF() * edit->logicalDpiY() / 72.0));
}

int charset_of(const QTextCharFormat &format)
{
    return format.hasProperty(charset_property) ? format.intProperty(charset_property) : 0;
}

// The format of the selection (of its first character) and which of its
// attributes the whole selection shares.
QTextCharFormat selection_format(const QTextEdit *edit, uint32_t *mask)
{
    ++te_format_queries;
    QTextCursor cursor = edit->textCursor();
    int start = cursor.selectionStart(), end = cursor.selectionEnd();
    uint32_t same = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET | CFM_FACE | CFM_SIZE;
    if (start == end) {
        *mask = same;
        return cursor.charFormat();
    }
    QTextCursor first(edit->document());
    first.setPosition(start + 1);
    QTextCharFormat format = first.charFormat();
    QFont reference = font_of(edit, format);
    int referenceCharset = charset_of(format);
    for (QTextBlock block = edit->document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            QFont font = font_of(edit, fragment.charFormat());
            if (font.family() != reference.family())
                same &= ~CFM_FACE;
            if (pixel_size(edit, font) != pixel_size(edit, reference))
                same &= ~CFM_SIZE;
            if (font.bold() != reference.bold())
                same &= ~CFM_BOLD;
            if (font.italic() != reference.italic())
                same &= ~CFM_ITALIC;
            if (font.underline() != reference.underline())
                same &= ~CFM_UNDERLINE;
            if (font.strikeOut() != reference.strikeOut())
                same &= ~CFM_STRIKEOUT;
            if (charset_of(fragment.charFormat()) != referenceCharset)
                same &= ~CFM_CHARSET;
        }
    }
    *mask = same;
    return format;
}

// Latin-1 bytes, as the application's text is one byte per character.
QByteArray to_bytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes.append(c.unicode() < 256 ? char(c.unicode()) : '?');
    return bytes;
}

// The first line of the block, each run in the code page of its
// character set, at most teMaxLength characters.
QByteArray line_bytes(const QTextBlock &block)
{
    QByteArray bytes;
    qsizetype characters = 0;
    for (auto it = block.begin(); !it.atEnd() && characters < teMaxLength; ++it) {
        QTextFragment fragment = it.fragment();
        QString run = fragment.text().left(teMaxLength - characters);
        qsizetype lineEnd = run.indexOf(QChar::LineSeparator);
        if (lineEnd >= 0)
            run.truncate(lineEnd);
        characters += run.size();
        bytes += qstring_to_charset(run, charset_of(fragment.charFormat()));
        if (lineEnd >= 0)
            break;
    }
    return bytes.left(teMaxLength);
}

}  // namespace

bool edit_menu_key(const QKeyEvent *e)
{
    for (QKeySequence::StandardKey k :
         {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste})
        if (e->matches(k))
            return true;
    return false;
}

LHElement *te_line_height(TEHandle te)
{
    Handle table = *reinterpret_cast<Handle *>(*(*te)->inPort->lhTab);
    return reinterpret_cast<LHElement *>(*table);
}

TEHandle TEStylNew(const Rect *, const Rect *viewRect)
{
    GrafPtr port = G->qd.thePort;
    QWidget *window = port ? port->hwnd : nullptr;
    if (!window) {
        OutputMsg(nullptr, "TEStylNew():\nUnable to create a TextEdit window.");
        return nullptr;
    }
    auto te = reinterpret_cast<TEHandle>(NewHandle(sizeof(TERec)));
    auto block = reinterpret_cast<TEPort *>(NewPtr(sizeof(TEPort)));
    Handle tableOfTable = NewHandle(sizeof(Handle));
    Handle table = NewHandle(sizeof(LHElement));
    Handle text = NewHandle(teMaxLength + 1);
    if (!te || !block || !tableOfTable || !table || !text) {
        for (Handle h : {reinterpret_cast<Handle>(te), tableOfTable, table, text})
            if (h)
                DisposeHandle(h);
        if (block)
            DisposePtr(reinterpret_cast<Ptr>(block));
        OutputMsg(nullptr, "TEStylNew():\nUnable to create a TextEdit window.");
        return nullptr;
    }
    auto *edit = new TextEditWindow(window);
    edit->setGeometry(viewRect->left, viewRect->top, viewRect->right - viewRect->left,
                      viewRect->bottom - viewRect->top + 4);
    edit->show();
    *reinterpret_cast<Handle *>(*tableOfTable) = table;
    block->hwnd = edit;
    block->lhTab = tableOfTable;
    (*te)->inPort = block;
    (*te)->viewRect = *viewRect;
    (*te)->hText = text;
    (*te)->selStart = (*te)->selEnd = 0;
    // Keys that only move or extend the selection (Shift+arrows) and drags
    // stay in the widget: the record follows them at once, and the next
    // pass shows what the selection enables (Cut, Copy, Clear).
    QObject::connect(edit, &QTextEdit::selectionChanged, edit, [te, edit] {
        store_selection(te, edit);
        wake_passes();
    });
    return te;
}

void TEDispose(TEHandle te)
{
    QTextEdit *edit = edit_of(te);
    if (!edit)
        return;
    // The record goes now, the widget later.
    QObject::disconnect(edit, &QTextEdit::selectionChanged, nullptr, nullptr);
    // The widget may be in the middle of handing over its own key or click.
    edit->hide();
    edit->deleteLater();
    TEPort *block = (*te)->inPort;
    DisposeHandle((*te)->hText);
    DisposeHandle(*reinterpret_cast<Handle *>(*block->lhTab));
    DisposeHandle(block->lhTab);
    DisposePtr(reinterpret_cast<Ptr>(block));
    DisposeHandle(reinterpret_cast<Handle>(te));
}

void te_sync(TEHandle te)
{
    QTextEdit *edit = edit_of(te);
    if (!edit)
        return;
    QByteArray bytes = line_bytes(edit->document()->firstBlock());
    int n = int(bytes.size());
    while (n > 0 && static_cast<unsigned char>(bytes[n - 1]) <= 13)
        --n;
    if (G->bTrimTrailingBlank && n > 0 && bytes[n - 1] == ' ')
        --n;
    char *text = *(*te)->hText;
    std::memcpy(text, bytes.constData(), size_t(n));
    text[n] = '\0';
    (*te)->teLength = int16_t(n);
    store_selection(te, edit);
}

int16_t te_key_typed = 0;
QString te_window_key_text;

void TEKey(int16_t key, TEHandle te)
{
    QTextEdit *edit = edit_of(te);
    const bool typed = te_key_typed == key;
    const QString text = te_window_key_text;
    te_key_typed = 0;
    te_window_key_text.clear();
    if (!edit)
        return;
    // A key that opened the text reached the window, before the widget was
    // there to type it.
    if (!typed) {
        const auto c = uint8_t(key);
        if (c == 8 || c == 127) {
            QTextCursor cursor = edit->textCursor();
            if (c == 8)
                cursor.deletePreviousChar();
            else
                cursor.deleteChar();
            edit->setTextCursor(cursor);
        } else if (!text.isEmpty() && text[0] >= QChar(' ') && text[0] != QChar(0x7F)) {
            insert_limited(edit, [&](QTextCursor &cursor) { cursor.insertText(text); });
        }
    }
    te_sync(te);
}

void TECut(TEHandle te)
{
    if (QTextEdit *edit = edit_of(te)) {
        edit->cut();
        // The cut text must not come back from a stale copy in the record.
        te_sync(te);
    }
}

void TECopy(TEHandle te)
{
    if (QTextEdit *edit = edit_of(te)) {
        edit->copy();
        te_sync(te);
    }
}

void TEStylPaste(TEHandle te)
{
    if (QTextEdit *edit = edit_of(te)) {
        edit->paste();
        te_sync(te);
    }
}

void TEDelete(TEHandle te)
{
    if (QTextEdit *edit = edit_of(te)) {
        QTextCursor cursor = edit->textCursor();
        cursor.removeSelectedText();
        edit->setTextCursor(cursor);
        te_sync(te);
    }
}

void TEInsert(const char *text, int32_t, TEHandle te)
{
    QTextEdit *edit = edit_of(te);
    if (!edit || !text)
        return;
    QString inserted = charset_text(text, -1, charset_of(edit->textCursor().charFormat()));
    insert_limited(edit, [&](QTextCursor &cursor) { cursor.insertText(inserted); });
    te_sync(te);
    click_forwarding = true;
}

void TESetSelect(int32_t start, int32_t end, TEHandle te)
{
    if (QTextEdit *edit = edit_of(te)) {
        select(edit, start, end);
        store_selection(te, edit);
    }
}

void TEClick(Point pt, Boolean extend, TEHandle te)
{
    QTextEdit *edit = edit_of(te);
    if (!edit)
        return;
    if (click_forwarding) {
        QWidget *viewport = edit->viewport();
        QPointF at = viewport->mapFrom(edit->parentWidget(), QPoint(pt.h, pt.v));
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, extend ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
        click_forwarding = false;
    }
    store_selection(te, edit);
}

void TEActivate(TEHandle te)
{
    if (QTextEdit *edit = edit_of(te)) {
        focus_before_activate = QApplication::focusWidget();
        edit->setFocus();
    }
}

void TEDeactivate(TEHandle te)
{
    if (!edit_of(te))
        return;
    te_sync(te);
    if (focus_before_activate)
        focus_before_activate->setFocus();
}

Point TEGetPoint(int16_t offset, TEHandle te)
{
    QTextEdit *edit = edit_of(te);
    if (!edit)
        return {0, 0};
    QTextCursor cursor(edit->document());
    cursor.setPosition(std::clamp(int(offset), 0, text_length(edit)));
    QPoint at = edit->viewport()->mapTo(edit, edit->cursorRect(cursor).topLeft());
    return {at.x(), at.y()};
}

void TEUpdate(const Rect *, TEHandle te)
{
    QTextEdit *edit = edit_of(te);
    if (!edit)
        return;
    // The text's left edge goes one pixel inside the view rectangle, the
    // widget's own inset to the left of that.
    const Rect &view = (*te)->viewRect;
    int inset = int(edit->document()->documentMargin()) + edit->frameWidth();
    edit->setGeometry(view.left + 1 - inset, view.top, view.right - view.left + 2 * inset,
                      view.bottom - view.top + 4);
    edit->viewport()->update();
    edit->setFocus();
}

void TEGetStyle(int16_t offset, TextStyle *style, int16_t *lineHeight, int16_t *ascent, TEHandle te)
{
    QTextEdit *edit = edit_of(te);
    if (!edit)
        return;
    if (offset >= 0)
        select(edit, offset + 1, offset + 1);
    uint32_t mask;
    QTextCharFormat format = selection_format(edit, &mask);
    (*te)->dwMask = mask;
    QFont font = font_of(edit, format);
    QByteArray face = to_bytes(font.family());
    int16_t number;
    GetFNum(face.constData(), &number);
    style->tsFont = number;
    style->tsCharset = uint8_t(charset_of(format));
    style->tsFace = uint8_t((font.bold() ? bold : 0) | (font.italic() ? italic : 0) |
                            (font.underline() ? underline : 0) | (font.strikeOut() ? strikeout : 0));
    style->tsSize = int16_t(pixel_size(edit, font));
    TextFont2(style->tsFont, style->tsCharset);
    TextFace(style->tsFace);
    TextSize(style->tsSize);
    font.setPixelSize(style->tsSize);
    QFontMetrics metrics(font);
    *lineHeight = int16_t(metrics.height());
    *ascent = int16_t(metrics.ascent());
}

void TESetStyle(int16_t mode, const TextStyle *style, Boolean, TEHandle te)
{
    QTextEdit *edit = edit_of(te);
    if (!edit)
        return;
    QTextCharFormat format;
    if (mode & doFont) {
        char face[32];
        GetFontName(style->tsFont, face);
        format.setFontFamilies(QStringList{QString::fromLatin1(face)});
        format.setProperty(charset_property, style->tsCharset == 0 ? 1 : int(style->tsCharset));
    }
    if (mode & doSize)
        format.setProperty(QTextFormat::FontPixelSize, int(style->tsSize));
    if (mode & doFace) {
        format.setFontWeight(style->tsFace & bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(style->tsFace & italic);
        format.setFontUnderline(style->tsFace & underline);
        format.setFontStrikeOut(style->tsFace & strikeout);
    }
    uint32_t mask;
    selection_format(edit, &mask);
    (*te)->dwMask = mask;
    edit->mergeCurrentCharFormat(format);
}

void TECalText(TEHandle te)
{
    QTextEdit *edit = edit_of(te);
    if (!edit)
        return;
    // The widget types a key before its window hears of it: the record
    // takes the text as it is now.
    te_sync(te);
    QTextCursor saved = edit->textCursor();
    QTextCharFormat savedFormat = edit->currentCharFormat();
    TextStyle style;
    int16_t height = 0, ascent = 0;
    if ((*te)->teLength == 0) {
        TEGetStyle(-1, &style, &height, &ascent, te);
    } else {
        // From the first place on which the rest of the text is in one
        // style, no later place can add a taller font.
        constexpr uint32_t uniform = CFM_FACE | CFM_SIZE | CFM_CHARSET;
        for (int i = 0; i < (*te)->teLength; ++i) {
            select(edit, i, text_length(edit));
            int16_t h, a;
            TEGetStyle(-1, &style, &h, &a, te);
            height = std::max(height, h);
            ascent = std::max(ascent, a);
            if (((*te)->dwMask & uniform) == uniform)
                break;
        }
    }
    edit->setTextCursor(saved);
    if (!saved.hasSelection())
        edit->setCurrentCharFormat(savedFormat);
    LHElement *table = te_line_height(te);
    table->lhHeight = height;
    table->lhAscent = ascent;
}

void te_line_breaks_to_blanks(TEHandle te)
{
    QTextEdit *edit = edit_of(te);
    if (!edit)
        return;
    QTextCursor saved = edit->textCursor();
    const int start = saved.selectionStart(), end = saved.selectionEnd();
    QTextDocument *doc = edit->document();
    // Paragraph ends, from the last, then breaks within a paragraph.
    while (doc->blockCount() > 1) {
        QTextCursor cursor(doc);
        cursor.setPosition(doc->lastBlock().position() - 1);
        cursor.setPosition(doc->lastBlock().position(), QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral(" "), cursor.charFormat());
    }
    static const QRegularExpression line_break(QStringLiteral("[\\x{2028}\\r\\n]"));
    for (QTextCursor found = doc->find(line_break); !found.isNull(); found = doc->find(line_break))
        found.insertText(QStringLiteral(" "), found.charFormat());
    select(edit, start, end);
    te_sync(te);
}
