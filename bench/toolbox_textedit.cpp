// Cost of the TextEdit calls made on every typed character of a text
// annotation: the copy-back of a full 255-character line, and the line height
// of a text in one style against one whose style changes at every character.
#include "toolbox/globals.h"
#include "toolbox/quickdra.h"
#include "toolbox/textedit.h"

#include "offscreen_app.h"

#include <benchmark/benchmark.h>

#include <QWidget>

#include <string>

namespace {

// A window port holding one TextEdit record with a full line of text.
struct Line {
    QWidget window;
    GrafPort port{};
    TEHandle te;
    explicit Line(bool mixed)
    {
        window.resize(800, 100);
        init_port_record(&port, &window, nullptr, 'X');
        SetPort(&port);
        Rect view{10, 10, 790, 40};
        te = TEStylNew(&view, &view);
        std::string text(teMaxLength, 'a');
        TEInsert(text.c_str(), 0, te);
        TextStyle style{};
        for (int i = 0; i < teMaxLength; ++i) {
            style.tsSize = int16_t(mixed && i % 2 ? 20 : 12);
            TESetSelect(i, i + 1, te);
            TESetStyle(doSize, &style, false, te);
        }
        TESetSelect(0, 0, te);
    }
    ~Line()
    {
        TEDispose(te);
        SetPort(nullptr);
        dispose_port_objects(&port);
    }
};

void BM_TextEditSync(benchmark::State &state)
{
    offscreen_app();
    Line line(false);
    for (auto _ : state)
        te_sync(line.te);
}
BENCHMARK(BM_TextEditSync);

void BM_CalTextOneStyle(benchmark::State &state)
{
    offscreen_app();
    Line line(false);
    for (auto _ : state)
        TECalText(line.te);
}
BENCHMARK(BM_CalTextOneStyle);

void BM_CalTextStyleEveryCharacter(benchmark::State &state)
{
    offscreen_app();
    Line line(true);
    for (auto _ : state)
        TECalText(line.te);
}
BENCHMARK(BM_CalTextStyleEveryCharacter);

}  // namespace
