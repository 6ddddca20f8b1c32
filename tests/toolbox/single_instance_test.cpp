// The single instance's name and what it leaves behind.
#include "toolbox_session.h"

#include "toolbox/globals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name), had_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

sockaddr_un address_of(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::min(size_t(name.size()), sizeof address.sun_path - 1));
    return address;
}

// The program's own instance runs; a test talks to it the way a later start
// does, but in pieces of its choosing.
class SingleInstance : public ToolboxSession {
protected:
    void TearDown() override
    {
        for (int fd : open_)
            ::close(fd);
        ToolboxSession::TearDown();
    }
    int connect_here()
    {
        sockaddr_un address = address_of(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                                          "/vorn-test-" + QString::number(getpid()) + ".socket");
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0) << address.sun_path;
        open_.push_back(fd);
        return fd;
    }
    static void send_bytes(int fd, const std::string &bytes)
    {
        EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    static std::string header(uint32_t n) { return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)}; }
    // Lets the program take what has arrived; true once the receiver has
    // closed this connection.
    static bool closed_by_receiver(int fd)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            char byte;
            ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno == ECONNRESET))
                return true;
        }
        return false;
    }

private:
    std::vector<int> open_;
};

} // namespace

// Two later starts at once, each text in pieces: each arrives whole, and
// each connection is closed once its text is in.
TEST_F(SingleInstance, SendersInPiecesAtOnceBothArrive)
{
    G->fileToOpen[0] = '\0';
    int a = connect_here(), b = connect_here();
    std::string first = "vorn /a/first.vrn", second = "vorn \"/b/the second.vrn\"";
    send_bytes(a, header(uint32_t(first.size())).substr(0, 2));
    send_bytes(b, header(uint32_t(second.size())) + second.substr(0, 5));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_STREQ(G->fileToOpen, "");
    send_bytes(a, header(uint32_t(first.size())).substr(2) + first);
    EXPECT_TRUE(closed_by_receiver(a));
    EXPECT_EQ(std::string(G->fileToOpen), first);
    send_bytes(b, second.substr(5));
    EXPECT_TRUE(closed_by_receiver(b));
    EXPECT_EQ(std::string(G->fileToOpen), second);
}

// A length past the limit is no command line: the receiver drops the
// connection on the header alone and keeps what it had.
TEST_F(SingleInstance, LengthPastTheLimitIsDropped)
{
    for (uint32_t length : {4097u, 0xffffffffu}) {
        std::strcpy(G->fileToOpen, "vorn /kept.vrn");
        int fd = connect_here();
        send_bytes(fd, header(length) + "vorn /never.vrn");
        EXPECT_TRUE(closed_by_receiver(fd)) << length;
        EXPECT_STREQ(G->fileToOpen, "vorn /kept.vrn") << length;
    }
    G->fileToOpen[0] = '\0';
}

// An editor started on another display must not be handed to an instance
// that cannot show anything there; one started on the same display must.
TEST_F(SingleInstance, KeyNamesUserAndDisplay)
{
    ScopedEnv user("USER", "ann");
    std::string first, again, other, none;
    {
        ScopedEnv display("DISPLAY", ":0");
        first = single_instance_default_key();
        again = single_instance_default_key();
    }
    {
        ScopedEnv display("DISPLAY", "host:10.0");
        other = single_instance_default_key();
    }
    {
        ScopedEnv display("DISPLAY", nullptr);
        none = single_instance_default_key();
    }
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_EQ(none, "vorn-ann");
    for (const std::string &key : {first, other}) {
        EXPECT_EQ(key.rfind("vorn-ann-", 0), 0u) << key;
        EXPECT_EQ(key.find_first_of("/:"), std::string::npos) << key << " is one file name";
    }
}

// Run by RemovesItsSocketAndLock as a process of its own: starts the
// instance as the first program, checks its files, and ends the ordinary way.
TEST(SingleInstanceChild, StartsAndEnds)
{
    // Only the child side of SingleInstance.RemovesItsSocketAndLock; it is
    // left out of test discovery and does nothing when started on its own.
    if (!std::getenv("VORN_TEST_INSTANCE_FILES"))
        return;
    single_instance_set_name("vorn-files");
    ASSERT_TRUE(single_instance_start("vorn"));
    QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    EXPECT_TRUE(runtime.exists("vorn-files.lock"));
    // Where the socket path is too long for a socket address the program
    // runs without taking hand-overs.
    bool listens = std::strcmp(std::getenv("VORN_TEST_INSTANCE_FILES"), "no socket") != 0;
    EXPECT_EQ(runtime.exists("vorn-files.socket"), listens);
    struct stat socket_file;
    if (listens && ::stat(QFile::encodeName(runtime.filePath("vorn-files.socket")).constData(), &socket_file) == 0) {
        EXPECT_EQ(socket_file.st_mode & 077, 0u) << "only the user may hand over";
    }
}

namespace {

// Leaves a socket file nobody listens on, as a program that crashed does.
void leave_stale_socket(const QString &path)
{
    sockaddr_un address = address_of(path);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
}

} // namespace

TEST_F(SingleInstance, RemovesItsSocketAndLock)
{
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    // A runtime folder whose socket path does not fit a socket address.
    const QString deepName(120, 'd');
    ASSERT_TRUE(QDir(top.path()).mkdir(deepName));
    const QString deep = top.filePath(deepName);
    ASSERT_TRUE(QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    struct Case {
        const char *name;
        QString runtime;
        // A live holder of the lock that does not answer, its socket a
        // leftover that takes no connection.
        bool silentHolder;
    } cases[] = {
        {"socket", top.path(), false},
        {"no socket", deep, false},
        {"silent holder", top.path(), true},
    };
    for (const Case &c : cases) {
        QLockFile holder(c.runtime + "/vorn-files.lock");
        if (c.silentHolder) {
            ASSERT_TRUE(holder.tryLock(0));
            leave_stale_socket(c.runtime + "/vorn-files.socket");
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VORN_TEST_INSTANCE_FILES", c.name);
        env.insert("XDG_RUNTIME_DIR", c.runtime);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceChild.StartsAndEnds"});
        ASSERT_TRUE(child.waitForStarted(60000));
        ASSERT_TRUE(child.waitForFinished(600000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << c.name << child.readAllStandardOutput().toStdString();
        QStringList left =
            QDir(c.runtime).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
        left.removeAll(deepName);
        // The holder's lock is the holder's to remove.
        EXPECT_EQ(left.join(' ').toStdString(), c.silentHolder ? "vorn-files.lock" : "") << c.name;
    }
}
