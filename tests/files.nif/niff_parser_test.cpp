// Dispatch rules, contexts and trace lines of the NIFF parser.
#include "niff_test_support.h"
#include "support/internal_reports.h"

namespace {

// The parser's callbacks are plain functions, so what they record goes into these two globals. The
// constructor of Parse empties both, so build one Parse at a time and check its results before
// building the next.
std::string trace_text;
std::vector<std::string> calls;

void collect_trace(NIFFIOPParser, int level, const char *format, va_list args)
{
    char text[200];
    std::vsnprintf(text, sizeof text, format, args);
    // A level of 0 or more starts a new line indented by that many spaces. A negative level
    // continues the current line, which is how the tags end up behind their chunk, as in "note
    // AbsPlacement BAD TAG usertag9".
    if (level >= 0)
        trace_text += "\n" + std::string(size_t(level), ' ');
    trace_text += text;
}

// setp(clt) data(page(syst(staf(note[AbsPlacement, tag 200, usertag 9], user 7, rest[AbsPlacement]))))
std::vector<uint8_t> small_file()
{
    // The writer has to exist before the first NIFFIO call, as most of these calls name no file
    // and write to the one it set up.
    MemWriter w;
    NIFFIOChunkLengthTable clt;
    NIFFIOStoreFormNiff();
    NIFFIOStartSetupSection();
    NIFFIOFileWriteCLT(&clt);
    NIFFIOEndSetupSection();
    NIFFIOStartDataSection();
    NIFFIOStartPage();
    NIFFIOStartSystem();
    NIFFIOStartStaff();
    NIFFIOchunkNotehead(noteshapeFilled, -3, {1, 4});
    NIFFIOtagAbsPlacement(10, -20);
    // An id the library has no name for, with no data. The trace shows it as BAD TAG and the parse
    // still succeeds.
    NIFFIOTag odd{200, 0, 0, 0};
    NIFFIOStorageTagStart(&odd);
    // The size of 2 covers just the SHORT written next, which is the user's own id: the trace
    // prints it as usertag9. The user chunk below carries its id, 7, in the same way.
    NIFFIOTag user{nifftagUserDefined, 2, 0, 0};
    NIFFIOStorageTagStart(&user);
    NIFFIOWriteSHORT(w.nf, 9);
    RIFFIOChunk userChunk{niffckidUserDefined, 0, 0, 0, 0};
    NIFFIOStorageChunkStart(&userChunk);
    NIFFIOWriteSHORT(w.nf, 7);
    NIFFIOchunkRest(restQuarter, 0, {1, 4});
    NIFFIOtagAbsPlacement(1, 2);
    NIFFIOEndStaff();
    NIFFIOEndSystem();
    NIFFIOEndPage();
    NIFFIOEndDataSection();
    NIFFIOEndFormNiff();
    return w.bytes();
}

// Owns the parser and the file for one test. The file keeps a pointer to mem, so a Parse must stay
// where it was built and must not be copied; a copy would also delete both objects twice. mem is
// declared first because members are initialised in that order.
struct Parse {
    NiffMemFile mem;
    NIFFIOFile *nf;
    NIFFIOPParser parser;
    explicit Parse(std::vector<uint8_t> bytes) : nf(niff_open_memory(&mem)), parser(NIFFIOParserNew())
    {
        // Filling the buffer after the file is opened works because the read callback looks up the
        // bytes again at each call.
        mem.bytes = std::move(bytes);
        parser->tracer = collect_trace;
        trace_text.clear();
        calls.clear();
    }
    ~Parse()
    {
        NIFFIOParserDelete(parser);
        NIFFIOFileDelete(nf);
    }
    // user arrives as the form's ctxParent, and out receives the ctxChunk that the form's start
    // callback has set. Reading begins at the current position, so a second run needs mem.pos set
    // back to 0.
    RIFFIOSuccess run(void *user = nullptr, void **out = nullptr) { return NIFFIOParseFile(parser, nf, user, out); }
};

RIFFIOSuccess tag_note(NIFFIOTagContext *, niffAbsPlacement *p)
{
    calls.push_back("note-specific " + std::to_string(p->horizontal));
    return RIFFIO_OK;
}
// Logs the id of the enclosing chunk, so a test can tell which of the two AbsPlacement tags of
// small_file() came here. The id takes 4 characters and a terminating null.
RIFFIOSuccess tag_any(NIFFIOTagContext *ctx, niffAbsPlacement *)
{
    char id[5];
    RIFFIOFOURCCToString(ctx->pchunkParent->fccId, id);
    calls.push_back(std::string("wildcard in ") + id);
    return RIFFIO_OK;
}
RIFFIOSuccess default_tag(NIFFIOTagContext *ctx)
{
    calls.push_back("default tag " + std::to_string(ctx->ptag->tagid));
    return RIFFIO_OK;
}

// A list's range runs from its first data byte to that position plus its
// stored size, which counts the 4-byte type as well.
TEST(NiffParser, TraceLinesFollowTheWalk)
{
    Parse p(small_file());
    ASSERT_TRUE(p.run());
    // For the form, the 8-byte header and the 4-byte type put the first data byte at 12, and the
    // stored size of 624 gives 636. The file itself is 632 bytes long, so each printed end lies 4
    // past the real one. setp ends at 528 in the file, which puts the first data byte of data at
    // 528 + 12 = 540.
    EXPECT_EQ(trace_text, "\nNIFF (12..636)"
                          "\n setp (24..532)"
                          "\n  clt "
                          "\n data (540..636)"
                          "\n  page (552..636)"
                          "\n   syst (564..636)"
                          "\n    staf (576..636)"
                          "\n     note AbsPlacement BAD TAG usertag9"
                          "\n     userchunk7"
                          "\n     rest AbsPlacement");
    // The same parser walks the same bytes again, so only the tracing setting can account for the
    // empty text.
    NIFFIOParserSetTracing(p.parser, 0);
    trace_text.clear();
    p.mem.pos = 0;
    ASSERT_TRUE(p.run());
    EXPECT_EQ(trace_text, "");
}

TEST(NiffParser, FirstMatchingTagRegistrationWins)
{
    {
        Parse p(small_file());
        NIFFIORegisterTagAbsPlacement(p.parser, niffckidNotehead, tag_note);
        NIFFIORegisterTagAbsPlacement(p.parser, NIFFIO_FOURCC_WILDCARD, tag_any);
        ASSERT_TRUE(p.run());
        EXPECT_EQ(calls, (std::vector<std::string>{"note-specific 10", "wildcard in rest"}));
    }
    {
        Parse p(small_file());
        NIFFIORegisterTagAbsPlacement(p.parser, NIFFIO_FOURCC_WILDCARD, tag_any);
        NIFFIORegisterTagAbsPlacement(p.parser, niffckidNotehead, tag_note);
        ASSERT_TRUE(p.run());
        // The wildcard now stands first and takes the note's tag too, so tag_note is never
        // reached: a specific registration has to come before a wildcard.
        EXPECT_EQ(calls, (std::vector<std::string>{"wildcard in note", "wildcard in rest"}));
    }
}

TEST(NiffParser, UnregisteredTagIdsReachOnlyTheDefaultTagCallback)
{
    Parse p(small_file());
    NIFFIORegisterDefaultTag(p.parser, default_tag);
    NIFFIORegisterTagAbsPlacement(p.parser, niffckidRest, tag_any);
    ASSERT_TRUE(p.run());
    // AbsPlacement inside "note" has no matching registration either.
    EXPECT_EQ(calls, (std::vector<std::string>{"default tag 1", "default tag 200", "wildcard in rest"}));
}

RIFFIOSuccess note_end(NIFFIOChunkContext *, niffNotehead *n)
{
    calls.push_back("note end " + std::to_string(n->staffStep) + " " + std::to_string(n->duration.denominator));
    return RIFFIO_OK;
}

TEST(NiffParser, CookedChunkWithoutStartStillDecodesForItsEnd)
{
    Parse p(small_file());
    NIFFIORegisterTagAbsPlacement(p.parser, NIFFIO_FOURCC_WILDCARD, tag_any);
    NIFFIORegisterChunkNotehead(p.parser, nullptr, note_end);
    ASSERT_TRUE(p.run());
    // The end callback runs after the chunk's tags, and its values are those small_file() wrote:
    // staff step -3 and a duration of 1/4.
    EXPECT_EQ(calls, (std::vector<std::string>{"wildcard in note", "note end -3 4", "wildcard in rest"}));
}

RIFFIOSuccess atomic_default(NIFFIOChunkContext *ctx)
{
    char id[5];
    RIFFIOFOURCCToString(ctx->pchunk->fccId, id);
    calls.push_back(std::string("atomic ") + id);
    return RIFFIO_OK;
}
RIFFIOSuccess tagged_start(NIFFIOChunkContext *)
{
    calls.push_back("tagged start");
    return RIFFIO_OK;
}

TEST(NiffParser, TheFileTableDecidesAtomicOverTheRegistration)
{
    MemWriter w;
    NIFFIOChunkLengthTable clt;
    NIFFIOStoreFormNiff();
    NIFFIOStartSetupSection();
    NIFFIOFileWriteCLT(&clt);
    NIFFIOchunkMidiDataStream(5);
    NIFFIOEndSetupSection();
    NIFFIOEndFormNiff();
    Parse p(w.bytes());
    // The registration calls this chunk tagged, but the file's own length table makes it atomic.
    // It therefore goes to the default atomic callback, and "tagged start" must not appear in
    // calls.
    NIFFIOPRegisterTaggedRawChunk(p.parser, niffckidMidiDataStream, tagged_start, nullptr);
    NIFFIORegisterDefaultAtomicChunk(p.parser, atomic_default);
    ASSERT_TRUE(p.run());
    EXPECT_EQ(calls, (std::vector<std::string>{"atomic clt ", "atomic midi"}));
}

// Only the addresses of these two matter; their values are not read.
int form_marker, user_marker;
RIFFIOSuccess form_start(NIFFIOChunkContext *ctx)
{
    EXPECT_EQ(ctx->ctxParent, &user_marker);
    ctx->ctxChunk = &form_marker;
    return RIFFIO_OK;
}
RIFFIOSuccess list_start(NIFFIOChunkContext *ctx)
{
    // Only the lists directly inside the form, setp and data, have the form's context as their
    // parent, so deeper levels are not checked. EXPECT is needed in these callbacks, as a fatal
    // ASSERT cannot be used in a function that returns a value.
    if (ctx->nLevel == 1) {
        EXPECT_EQ(ctx->ctxParent, &form_marker);
    }
    calls.push_back("list " + std::to_string(ctx->nLevel));
    return RIFFIO_OK;
}

TEST(NiffParser, FormContextBecomesTheParentOfTopLevelListsAndTheResult)
{
    Parse p(small_file());
    NIFFIORegisterForm(p.parser, form_start, nullptr);
    NIFFIORegisterDefaultList(p.parser, list_start, nullptr);
    void *out = nullptr;
    ASSERT_TRUE(p.run(&user_marker, &out));
    EXPECT_EQ(out, &form_marker);
    EXPECT_EQ(calls, (std::vector<std::string>{"list 1", "list 1", "list 2", "list 3", "list 4"}));
}

RIFFIOSuccess failing_start(NIFFIOChunkContext *ctx)
{
    calls.push_back("start " + std::to_string(ctx->nLevel));
    return RIFFIO_FAIL;
}
RIFFIOSuccess any_end(NIFFIOChunkContext *)
{
    calls.push_back("end");
    return RIFFIO_OK;
}

TEST(NiffParser, FailingStartSkipsItsEndButTheWalkGoesOn)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    ErrorCapture errors;
    Parse p(small_file());
    NIFFIORegisterListPage(p.parser, failing_start, any_end);
    NIFFIORegisterChunkRest(p.parser, nullptr, nullptr);
    NIFFIORegisterDefaultList(p.parser, nullptr, any_end);
    EXPECT_FALSE(p.run());
    // The syst and staf lists inside the page would each have logged an "end" through the default
    // list registration. Their absence shows that the contents of a list whose start failed are
    // skipped along with its end callback.
    EXPECT_EQ(calls, (std::vector<std::string>{"end", "start 2", "end"})) << "setp end, page start, data end";
    EXPECT_TRUE(errors.saw("Error in NIFFIOParseList:\rList start callback failed"));
    // The walk moved past the failed page to the end of the file, and still returned a failure.
    EXPECT_EQ(p.mem.pos, p.mem.bytes.size());
}

RIFFIOSuccess never(NIFFIOChunkContext *)
{
    calls.push_back("called");
    return RIFFIO_OK;
}

TEST(NiffParser, LittleEndianFormsAreRefusedBeforeAnyCallback)
{
    // Feeds the library damaged data on purpose: it reports each refusal,
    // which the results below check.
    InternalReportsExpected provoked;
    ErrorCapture errors;
    std::vector<uint8_t> bytes = small_file();
    // Turns RIFX into RIFF and leaves the rest alone, so the form id is the only reason for the
    // refusal.
    bytes[3] = 'F';
    Parse p(bytes);
    NIFFIORegisterForm(p.parser, never, never);
    EXPECT_FALSE(p.run());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(errors.saw("Expected form id <RIFX>, got <RIFF>"));
}

TEST(NiffParser, RegistrationRefusesInvalidCodesAndReplacesEarlierOnes)
{
    // Feeds the library damaged data on purpose: it reports each refusal,
    // which the results below check.
    InternalReportsExpected provoked;
    ErrorCapture errors;
    NIFFIOPParser parser = NIFFIOParserNew();
    // Spaces may only pad the end of a code, as in "clt "; here one stands between letters, and in
    // the next code one comes first.
    EXPECT_FALSE(NIFFIORegisterList(parser, RIFFIOFOURCCOf("a b "), nullptr, nullptr));
    EXPECT_TRUE(errors.saw("Invalid FOURCC type <a b >"));
    EXPECT_FALSE(NIFFIORegisterAtomicChunk(parser, RIFFIOFOURCCOf(" xyz"), nullptr));
    EXPECT_TRUE(errors.saw("Invalid FOURCC id < xyz>"));
    EXPECT_TRUE(NIFFIORegisterChunkEpsGraphic(parser, never));
    EXPECT_TRUE(NIFFIORegisterChunkEpsGraphic(parser, atomic_default));
    // The second registration took the place of the first, and the refused code left no entry. Tag
    // registrations differ: there an earlier matching one stays in force.
    EXPECT_EQ(RIFFIOFCCTableCount(parser->pfcctblAtomicChunks), 1);
    NIFFIOParserDelete(parser);
}

} // namespace
