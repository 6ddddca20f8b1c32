#include "support/reader_fixture.h"

#include <cstring>

#include "documents/reader.h"
#include "editing/measures.h"
#include "model/pool.h"
#include "model/view_state.h"

std::deque<int16_t> ReaderTest::answers;
std::vector<std::string> ReaderTest::questions;

namespace {

AlertAnswer answer_question(const AlertView &alert)
{
    ReaderTest::questions.push_back(alert.text);
    int16_t item = 1;
    if (!ReaderTest::answers.empty()) {
        item = ReaderTest::answers.front();
        ReaderTest::answers.pop_front();
    }
    return {item, false};
}

} // namespace

void ReaderTest::SetUp()
{
    PoolTest::SetUp();
    saved_hook_ = alert_hook;
    alert_hook = answer_question;
    answers.clear();
    questions.clear();
    reset_view_globals();
    // The New Piece and Insert Measures dialogs offer what was asked last.
    measure_request = MeasureRequest{};
}

void ReaderTest::TearDown()
{
    alert_hook = saved_hook_;
    PoolTest::TearDown();
    reset_view_globals();
}

int16_t ReaderTest::open(const DocumentBytes &doc, bool repair)
{
    // The program reads each file into a window of its own, with no voice
    // lists yet; a second open in one test drops the first piece as closing
    // its window would, rather than reading over it.
    for (int v = 0; v < MAX_VOICES; ++v) {
        if (piece_start[v])
            destroy_Orlan_list(piece_start[v]);
        piece_start[v] = page_start[v] = NIL;
    }
    voice_count = 0;
    std::string path = doc.write("piece.vrn");
    std::strncpy(document_spec.name, path.c_str(), sizeof document_spec.name - 1);
    open_with_repair = repair;
    return readvorn(nullptr);
}

std::vector<int> ReaderTest::kinds_of_voice(int v) const
{
    std::vector<int> kinds;
    for (Node n = piece_start[v]; n; n = next(n))
        kinds.push_back(raw_kind(n));
    return kinds;
}
