/*
 * Checks the file calls against real files in a temporary directory, and the open and save dialogs
 * against a replaceable runner. A path becomes an FSSpec, opening the spec gives an integer ref,
 * and reads, writes and moves go through that ref until it is closed. Side files take the same
 * writes but end in a commit or a discard, so those tests look at the directory as well as at
 * return codes. The dialog tests set the answer first, make the call, then compare the reply and
 * the recorded request.
 */
#include "toolbox/files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// gtest builds a new fixture for each test, so every test starts with its own empty directory,
// which QTemporaryDir deletes again on destruction.
class FilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FSSpec file_spec{};

    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs with a path under a
        // directory that was not created.
        ASSERT_TRUE(dir.isValid());
        FSMakeFSSpec(0, 0, (dir.path() + "/piece.vrn").toUtf8().constData(), &file_spec);
    }

    // Creates the file, writes the text and rewinds, so the caller gets a read/write ref at
    // position 0 and must close it. The checks are EXPECT because ASSERT needs a function
    // returning void; after a failure the helper carries on and still returns ref.
    int32_t open_with(const char *contents)
    {
        EXPECT_EQ(FSpCreate(&file_spec, four_cc("VORN"), four_cc("Vorn"), 0), noErr);
        int32_t ref = -1;
        EXPECT_EQ(FSpOpenDF(&file_spec, fsRdWrPerm, &ref), noErr);
        // strlen leaves out the terminator, so "0123456789" makes a file of exactly 10 bytes.
        int32_t count = int32_t(std::strlen(contents));
        EXPECT_EQ(FSWrite(ref, &count, contents), noErr);
        EXPECT_EQ(SetFPos(ref, fsFromStart, 0), noErr);
        return ref;
    }
};

TEST_F(FilesTest, ReadWriteAndPositions)
{
    int32_t ref = open_with("0123456789");
    // pos starts at -1 so that a GetFPos that stored nothing could not pass the check for 0.
    int32_t eof = 0, pos = -1;
    EXPECT_EQ(GetEOF(ref, &eof), noErr);
    EXPECT_EQ(eof, 10);
    EXPECT_EQ(GetFPos(ref, &pos), noErr);
    EXPECT_EQ(pos, 0) << "GetEOF leaves the position";

    // The zeroed buffer supplies the terminator EXPECT_STREQ needs after a read of 4 bytes.
    char buf[16] = {};
    int32_t count = 4;
    EXPECT_EQ(FSRead(ref, &count, buf), noErr);
    EXPECT_EQ(count, 4);
    EXPECT_STREQ(buf, "0123");

    // Two back from the end of 10 bytes is position 8, so the next two bytes are "89".
    EXPECT_EQ(SetFPos(ref, fsFromLEOF, -2), noErr);
    count = 2;
    EXPECT_EQ(FSRead(ref, &count, buf), noErr);
    // Only two bytes are compared because buf still holds "23" from the first read behind them.
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(FSClose(ref), noErr);
}

TEST_F(FilesTest, ReadPastTheEndIsEofErrWithTheBytesRead)
{
    int32_t ref = open_with("abcdef");
    SetFPos(ref, fsFromStart, 4);
    char buf[16] = {};
    // count goes in as the bytes wanted and comes back as the bytes read: from position 4 of 6,
    // asking for 10 gives 2.
    int32_t count = 10;
    EXPECT_EQ(FSRead(ref, &count, buf), eofErr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::string(buf, 2), "ef");
    // count has to be set again, since the short read left 2 in it.
    count = 1;
    EXPECT_EQ(FSRead(ref, &count, buf), eofErr) << "at the end";
    EXPECT_EQ(count, 0);
    FSClose(ref);
}

TEST_F(FilesTest, FailuresAreIoErr)
{
    int32_t ref = open_with("abcdef");
    int32_t pos = 0;
    SetFPos(ref, fsFromStart, 3);
    EXPECT_EQ(SetFPos(ref, 4, 0), ioErr) << "unknown mode";
    GetFPos(ref, &pos);
    EXPECT_EQ(pos, 3) << "an unknown mode leaves the position";
    // The mark is still 3, so -2 lands on 1; the same step again would reach -1 and is refused.
    EXPECT_EQ(SetFPos(ref, fsFromMark, -2), noErr);
    GetFPos(ref, &pos);
    EXPECT_EQ(pos, 1) << "from the mark, backwards";
    EXPECT_EQ(SetFPos(ref, fsFromMark, -2), ioErr) << "before the start";
    SetFPos(ref, fsFromStart, 3);
    EXPECT_EQ(SetFPos(ref, fsFromStart, -1), ioErr);
    FSClose(ref);

    FSSpec missing;
    FSMakeFSSpec(0, 0, (dir.path() + "/missing.vrn").toUtf8().constData(), &missing);
    EXPECT_EQ(FSpOpenDF(&missing, fsRdPerm, &ref), ioErr);
    FSSpec nowhere;
    FSMakeFSSpec(0, 0, (dir.path() + "/no/such/dir/x.vrn").toUtf8().constData(), &nowhere);
    EXPECT_EQ(FSpCreate(&nowhere, 0, 0, 0), ioErr);

    // Writing to a file opened read-only, reading one opened write-only.
    ASSERT_EQ(FSpOpenDF(&file_spec, fsRdPerm, &ref), noErr);
    int32_t count = 3;
    EXPECT_EQ(FSWrite(ref, &count, "xyz"), ioErr);
    FSClose(ref);
    ASSERT_EQ(FSpOpenDF(&file_spec, fsWrPerm, &ref), noErr);
    char buf[4];
    EXPECT_EQ(FSRead(ref, &count, buf), ioErr);
    FSClose(ref);

    int32_t eof = 0;
    EXPECT_EQ(GetEOF(-1, &eof), ioErr);
    EXPECT_EQ(GetFPos(-1, &pos), ioErr);
}

TEST_F(FilesTest, CreateReplacesAndInfoIsEmpty)
{
    int32_t ref = open_with("old contents");
    FSClose(ref);
    EXPECT_EQ(FSpCreate(&file_spec, 0, 0, 0), noErr);
    ASSERT_EQ(FSpOpenDF(&file_spec, fsRdPerm, &ref), noErr);
    // Starting at -1 shows that the 0 comes from GetEOF: the second create cut the 12 old bytes
    // away.
    int32_t eof = -1;
    GetEOF(ref, &eof);
    EXPECT_EQ(eof, 0);
    FSClose(ref);

    FInfo info;
    // Filled with a non-zero pattern so that the zeros checked below must have been written by the
    // call.
    std::memset(&info, 0xAB, sizeof info);
    EXPECT_EQ(FSpGetFInfo(&file_spec, &info), noErr);
    EXPECT_EQ(info.fdType, 0u);
    EXPECT_EQ(info.fdCreator, 0u);
}

// A side file replaces its target whole, keeping the target's permissions,
// and writes through a link to the file it names; a discarded one leaves
// nothing behind.
TEST_F(FilesTest, SideFilesReplaceTheirTargetOnlyWhenCommitted)
{
    FSClose(open_with("old contents"));
    // 0640 differs from the 0644 a new file gets under the common umask 022, so a replacement with
    // default permissions would be noticed.
    ASSERT_EQ(::chmod(file_spec.name, 0640), 0);
    const std::string link = dir.path().toStdString() + "/link.vrn";
    ASSERT_EQ(::symlink(file_spec.name, link.c_str()), 0);
    FSSpec through_link{};
    FSMakeFSSpec(0, 0, link.c_str(), &through_link);

    // Opens the target by path on every call, so it sees whichever file bears that name at that
    // moment.
    auto contents = [this] {
        std::ifstream in(file_spec.name);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Hidden entries are counted too, as side files have names starting with a dot. The expected 2
    // is the document plus the link.
    auto entries = [this] { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(); };

    int32_t ref = -1;
    ASSERT_EQ(FSpCreateSideFile(&through_link, &ref), noErr);
    int32_t count = 3;
    ASSERT_EQ(FSWrite(ref, &count, "new"), noErr);
    EXPECT_EQ(contents(), "old contents") << "nothing changes before the commit";
    FSDiscardSideFile(ref);
    EXPECT_EQ(contents(), "old contents");
    EXPECT_EQ(entries(), 2);

    ASSERT_EQ(FSpCreateSideFile(&through_link, &ref), noErr);
    // count is reused, so this write relies on the first one having left 3 in it.
    ASSERT_EQ(FSWrite(ref, &count, "new"), noErr);
    ASSERT_EQ(FSCommitSideFile(ref), noErr);
    EXPECT_EQ(contents(), "new");
    struct stat st {};
    ASSERT_EQ(::stat(file_spec.name, &st), 0);
    // st_mode also carries the file type; the mask keeps just the permission bits and the setuid,
    // setgid and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // lstat examines the link itself, where stat would follow it and report the regular file.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link still names the file";
    EXPECT_EQ(entries(), 2);
    EXPECT_EQ(FSCommitSideFile(ref), ioErr) << "a side file is committed once";
}

// The dialog is replaced by one that answers with a fixed path and records
// what it was asked.
struct FakeDialog {
    // The members are static because the runner is a plain function without an object. They
    // outlive a test: SetUp resets accept, but answer must be set by the test itself.
    static inline std::string answer;
    static inline bool accept = true;
    static inline SFDialogRequest last{};
    static inline std::string lastFilters, lastTitle, lastName;

    static bool run(const SFDialogRequest &request, char *path, size_t size)
    {
        last = request;
        // The texts are copied into strings so they can be compared after the call has returned,
        // however long the request's own texts live.
        lastFilters = request.filters;
        lastTitle = request.title;
        lastName = request.initialName;
        // A cancel leaves path untouched, though the request has already been recorded.
        if (!accept)
            return false;
        std::snprintf(path, size, "%s", answer.c_str());
        return true;
    }
};

class StandardFileTest : public ::testing::Test {
protected:
    // Initialised when the fixture is constructed, before SetUp installs the fake, so it holds the
    // previous runner for TearDown to put back.
    SFDialogRunner saved = sf_dialog_runner;
    void SetUp() override
    {
        sf_dialog_runner = FakeDialog::run;
        FakeDialog::accept = true;
    }
    void TearDown() override { sf_dialog_runner = saved; }
};

TEST_F(StandardFileTest, PutFileAddsTheExtensionOnlyToANameWithoutADot)
{
    // The prompt decides the extension added to a name without a dot: .mid, .vrn or .nif here. A
    // trailing dot, as in "song.", already counts as having one.
    struct Case {
        const char *prompt;
        const char *chosen;
        const char *expected;
    } cases[] = {
        {"Save MIDI file as:", "/home/u/song", "/home/u/song.mid"},
        {"Save MIDI file as:", "/home/u/song.txt", "/home/u/song.txt"},
        {"Save MIDI file as:", "/home/u/song.", "/home/u/song."},
        {"Save piece as:", "/home/u/piece", "/home/u/piece.vrn"},
        {"Export NIFF file as:", "/home/u/piece", "/home/u/piece.nif"},
        // A dot in a folder name does not count as an extension.
        {"Save piece as:", "/home/u/v1.2/piece", "/home/u/v1.2/piece.vrn"},
        {"Save piece as:", "/home/u.name/piece.bak", "/home/u.name/piece.bak"},
    };
    for (const Case &c : cases) {
        FakeDialog::answer = c.chosen;
        SFReply reply{};
        // A non-zero start value proves that the call sets vRefNum to 0.
        reply.vRefNum = 99;
        SFPutFile({0, 0}, c.prompt, "Untitled", nullptr, &reply);
        EXPECT_TRUE(reply.good) << c.chosen;
        EXPECT_STREQ(reply.fName, c.expected);
        EXPECT_EQ(reply.vRefNum, 0);
    }
    // The recorded values are those of the last case in the table.
    EXPECT_EQ(FakeDialog::lastTitle, "Save piece as:");
    EXPECT_EQ(FakeDialog::lastName, "Untitled");
}

TEST_F(StandardFileTest, PutFileTakesLiteralsAndCancel)
{
    FakeDialog::answer = "/tmp/x";
    SFReply reply{};
    // With _p the leading p is not part of the text: "pSong"_p reaches the dialog as "Song".
    SFPutFile({0, 0}, "pSave MIDI file as:"_p, "pSong"_p, nullptr, &reply);
    EXPECT_EQ(FakeDialog::lastTitle, "Save MIDI file as:");
    EXPECT_EQ(FakeDialog::lastName, "Song");
    EXPECT_EQ(FakeDialog::lastFilters, "MIDI Files (*.mid);;All Files (*.*)");

    FakeDialog::accept = false;
    // reply is reused from the accepted call, so good has to be cleared by the cancelled one.
    SFPutFile({0, 0}, "Save piece as:", "x", nullptr, &reply);
    EXPECT_FALSE(reply.good);
}

TEST_F(StandardFileTest, GetFileFilterByTypeAndIndex)
{
    FakeDialog::answer = "/tmp/a.mid";
    // filterIndex counts from 1. A numTypes of -1 still reads one type and offers the same
    // filters, but preselects the second, "All Files".
    struct Case {
        OSType type;
        int16_t numTypes;
        const char *filters;
        int index;
    } cases[] = {
        {four_cc("Midi"), 1, "MIDI Files (*.mid);;All Files (*.*)", 1},
        {four_cc("Vorn"), 1, "Vorn Files (*.vrn);;All Files (*.*)", 1},
        {four_cc("NIFF"), 1, "NIFF Files (*.nif);;All Files (*.*)", 1},
        {four_cc("POST"), 1, "PostScript Files (*.ps);;All Files (*.*)", 1},
        {four_cc("TEXT"), 1, "All Files (*.*)", 1},
        {four_cc("Vorn"), -1, "Vorn Files (*.vrn);;All Files (*.*)", 2},
    };
    for (const Case &c : cases) {
        SFReply reply{};
        SFGetFile({0, 0}, "", nullptr, c.numTypes, &c.type, nullptr, &reply);
        EXPECT_TRUE(reply.good);
        EXPECT_STREQ(reply.fName, "/tmp/a.mid");
        EXPECT_EQ(FakeDialog::lastFilters, c.filters);
        EXPECT_EQ(FakeDialog::last.filterIndex, c.index);
    }
    // An empty list is not read.
    SFReply reply{};
    SFGetFile({0, 0}, "", nullptr, 0, nullptr, nullptr, &reply);
    EXPECT_EQ(FakeDialog::lastFilters, "All Files (*.*)");
}

// A save killed before its end leaves its side file; the next save of the
// same document removes it, and only it: side files of a running program
// and of other documents stay.
TEST_F(FilesTest, ASaveRemovesTheSideFilesOfKilledSaves)
{
    FSClose(open_with("old contents"));
    // The child inherits the fixture, so it must never return into gtest: it ends by SIGKILL, or
    // by _exit, which runs no destructors and so leaves the parent's directory alone.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int32_t ref = -1;
        int32_t count = 3;
        // SIGKILL cannot be caught, so no cleanup runs between the write and the commit that never
        // comes.
        if (FSpCreateSideFile(&file_spec, &ref) == noErr && FSWrite(ref, &count, "new") == noErr)
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    // Until it is waited for, a dead child remains as a zombie and its pid stays taken; reaping it
    // comes before the next save for that reason.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Death by signal tells the intended end from exit code 1, which means the side file could not
    // be made or written.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    auto hidden = [this] {
        return QDir(dir.path()).entryList({".*.saving"}, QDir::Files | QDir::Hidden, QDir::Name);
    };
    ASSERT_EQ(hidden().size(), 1);
    const QString killed = hidden()[0];
    // The name is a dot, the document's file name, the pid of the writing process and a further
    // part, as in ".piece.vrn.1234.".
    ASSERT_TRUE(killed.startsWith(QString(".piece.vrn.%1.").arg(child))) << killed.toStdString();
    // Carries the same dead pid but another document's name, so the document name alone must
    // protect it.
    const QString other = QString(".other.vrn.%1.0.saving").arg(child);
    std::ofstream((dir.path() + "/" + other).toStdString()) << "x";

    int32_t running = -1, ref = -1;
    // Stays open during the second save, giving two side files of one document in one living
    // process.
    ASSERT_EQ(FSpCreateSideFile(&file_spec, &running), noErr);
    ASSERT_EQ(FSpCreateSideFile(&file_spec, &ref), noErr);
    int32_t count = 3;
    ASSERT_EQ(FSWrite(ref, &count, "new"), noErr);
    ASSERT_EQ(FSCommitSideFile(ref), noErr);
    const QStringList left = hidden();
    EXPECT_FALSE(left.contains(killed));
    EXPECT_TRUE(left.contains(other));
    // The two left are the other document's file and the one behind running; the commit used up
    // the one behind ref.
    EXPECT_EQ(left.size(), 2) << "this program's own side file stays";
    FSDiscardSideFile(running);
}

}  // namespace
