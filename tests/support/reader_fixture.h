#pragma once
// Opening documents built by DocumentBytes: a fresh pool, captured reports,
// and the questions the reader asks answered from a queue.
#include <deque>
#include <string>
#include <vector>

#include "model/alerts.h"
#include "support/document_bytes.h"
#include "support/pool_fixture.h"

class ReaderTest : public PoolTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the document and reads it with readvorn; repair as if Alt were held.
    int16_t open(const DocumentBytes &doc, bool repair = false);
    // The nodes of voice v in list order, by raw kind.
    std::vector<int> kinds_of_voice(int v) const;
    bool reported(const std::string &text) const { return reports.contains(text); }

public:
    // Answers to the next questions, by button (1 first); unanswered ones
    // get the first button.
    static std::deque<int16_t> answers;
    static std::vector<std::string> questions;

private:
    AlertHook saved_hook_;
};
