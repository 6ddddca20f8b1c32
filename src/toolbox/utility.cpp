/*
 * Formats printf-style messages and sends each to one place: the installed sink, else stderr when
 * no box can be shown, else a modal warning box. Trace lines share the formatter but go to stderr,
 * and only while the debug flag is set.
 */
#include "toolbox/utility.h"
#include "toolbox/startup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QString>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

OutputMsgSink output_msg_sink = nullptr;
bool toolbox_debug = false;

namespace {

std::string format_message(const char *format, va_list ap)
{
    va_list copy;
    // Measuring uses up a va_list, so it runs on a copy and ap stays fresh for the second pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0)
        return format;
    std::string text(size_t(n), '\0');
    // The extra byte is the NUL, which lands on the string's own terminator: "abc" gives n = 3 and
    // writes 4 bytes.
    std::vsnprintf(text.data(), size_t(n) + 1, format, ap);
    return text;
}

}  // namespace

// A message box needs a screen; the offscreen and minimal platforms (tests,
// headless runs) have none that a user could answer.
bool can_show_message_box()
{
    // The cast also yields null when no application object exists.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

namespace {

// Up to this many trace lines are kept for inspection in a debugger.
constexpr size_t max_trace_lines = 1296;
std::vector<std::string> trace_lines;

}  // namespace

void OutputMsg(const char *caption, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = format_message(format, ap);
    va_end(ap);
    if (!caption)
        caption = "Vorn";
    if (output_msg_sink) {
        output_msg_sink(caption, text.c_str());
        return;
    }
    if (!can_show_message_box()) {
        std::fprintf(stderr, "%s: %s\n", caption, text.c_str());
        return;
    }
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(caption), QString::fromUtf8(text.c_str()),
                    QMessageBox::Ok);
    own_by_frame(&box);
    box.exec();
}

void Utility(const char *format, ...)
{
    if (!toolbox_debug)
        return;
    va_list ap;
    va_start(ap, format);
    std::string line = format_message(format, ap);
    va_end(ap);
    // Once full, the earliest lines stay and later ones reach stderr only.
    if (trace_lines.size() < max_trace_lines)
        trace_lines.push_back(line);
    std::fprintf(stderr, "%s\n", line.c_str());
}
