// One running program per user and display: the first start holds a lock
// file and listens on a user-only local socket; a later start on the same
// display hands its command line to it and ends. A start on another display
// runs on its own, since the running program could not show anything there.
#include "toolbox/pass_guard.h"
#include "toolbox/startup.h"
#include "toolbox/widgets.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// The hand-over is a 4-byte big-endian length and the text; anything longer
// than this is not a command line and is dropped unread.
constexpr uint32_t max_message = 4096;
// How long a later start waits for the running one at each step.
constexpr int hand_over_seconds = 2;

QString instance_name;
std::unique_ptr<QLockFile> lock;
// The listening socket and its file; -1 while not listening.
int listener = -1;
QByteArray listener_path;
// Parent of every notifier, so that stopping takes the ones still waiting
// for a deferred delete with it.
QObject *watchers = nullptr;

// A later start's connection: the text arrives in as many pieces as it likes.
struct Peer {
    QSocketNotifier *notifier;
    QByteArray buffer;
};
std::unordered_map<int, Peer> peers;

// The display the program shows its windows on, as a file-name part.
QString display_part()
{
    bool wayland = QGuiApplication::platformName().startsWith("wayland");
    QString display = qEnvironmentVariable(wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
    for (QChar &c : display)
        if (!c.isLetterOrNumber() && c != '.' && c != '-')
            c = '_';
    return display;
}

QString key()
{
    return instance_name.isEmpty() ? QString::fromStdString(single_instance_default_key()) : instance_name;
}

QString base_path()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + "/" + key();
}

// False when the path does not fit a socket address: then no program on
// this path listens, and none is asked.
bool socket_address(const QByteArray &path, sockaddr_un *address)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// The socket and the lock go with the process however it ends normally:
// with the application object (the usual way, while its event loop can still
// let go of the notifiers) or through exit() while the application object
// still stands.
void stop_with_process()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qAddPostRoutine(single_instance_stop);
    std::atexit(single_instance_stop);
}

// The running program receives a command line: it becomes the file to open,
// when it fits; the frame comes forward either way.
void receive(const QByteArray &text)
{
    if (text.size() < int(sizeof G->fileToOpen) && !text.contains('\0')) {
        std::memcpy(G->fileToOpen, text.constData(), size_t(text.size()));
        G->fileToOpen[text.size()] = '\0';
        wake_passes();
    }
    if (QWidget *frame = G->hwndFrame) {
        if (frame->isMinimized())
            frame->showNormal();
        frame->raise();
        frame->activateWindow();
    }
}

// The notifier may be the one whose signal runs now: it goes once the event
// loop is back, the descriptor at once.
void close_peer(int fd)
{
    auto it = peers.find(fd);
    it->second.notifier->setEnabled(false);
    it->second.notifier->deleteLater();
    peers.erase(it);
    ::close(fd);
}

// Reads what has arrived. The connection closes once the whole text is
// here, at once when the length says it is no command line, and when the
// sender goes away before the end.
void read_peer(int fd)
{
    char chunk[4096];
    for (;;) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0)
            break;
        QByteArray &buffer = peers.at(fd).buffer;
        buffer.append(chunk, qsizetype(n));
        if (buffer.size() < 4)
            continue;
        const auto *b = reinterpret_cast<const unsigned char *>(buffer.constData());
        uint32_t length = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
        if (length > max_message)
            break;
        if (uint32_t(buffer.size()) < 4 + length)
            continue;
        QByteArray text = buffer.mid(4, qsizetype(length));
        close_peer(fd);
        receive(text);
        return;
    }
    close_peer(fd);
}

// Later starts then find no socket and run on their own.
void stop_listening()
{
    if (listener < 0)
        return;
    ::close(listener);
    ::unlink(listener_path.constData());
    listener = -1;
}

void accept_peers(QSocketNotifier *notifier)
{
    for (;;) {
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0 && (errno == EINTR || errno == ECONNABORTED))
            continue;
        if (fd < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // Out of descriptors or the like: the waiting connection stays
            // and would wake this notifier again and again.
            notifier->setEnabled(false);
            stop_listening();
        }
        if (fd < 0)
            return;
        auto *reader = new QSocketNotifier(fd, QSocketNotifier::Read, watchers);
        peers.emplace(fd, Peer{reader, {}});
        QObject::connect(reader, &QSocketNotifier::activated, reader, [fd] { read_peer(fd); });
    }
}

// Listens on the path for later starts; nothing happens when it cannot (a
// path too long for a socket address, a folder not writable): this program
// then simply runs without taking hand-overs.
void listen_at(const QByteArray &path)
{
    // A program that ended without stopping left its socket file behind.
    QFile::remove(QFile::decodeName(path));
    sockaddr_un address;
    if (!socket_address(path, &address))
        return;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // Only this user may hand over: the socket file is made with the
    // socket's own mode, so it never exists with wider access.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::unlink(address.sun_path);
        ::close(fd);
        return;
    }
    listener = fd;
    listener_path = path;
    if (!watchers)
        watchers = new QObject;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, watchers);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] { accept_peers(notifier); });
}

// Sends all of it; a receiver that went away must not end this process
// with SIGPIPE.
bool send_all(int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool hand_over(const QByteArray &socketPath, const char *commandLine)
{
    sockaddr_un address;
    if (!socket_address(socketPath, &address))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A holder that hangs holds up connect (its queue full), send and the
    // wait for its close no longer than this each.
    timeval limit{hand_over_seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    size_t size = std::min(std::strlen(commandLine), size_t(max_message));
    uint32_t n = uint32_t(size);
    const char header[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    bool ok = send_all(fd, header, 4) && send_all(fd, commandLine, size);
    // The receiver closes once it has the whole text.
    if (ok) {
        char byte;
        while (::recv(fd, &byte, 1, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

void single_instance_set_name(const char *name)
{
    instance_name = QString::fromUtf8(name);
}

std::string single_instance_default_key()
{
    QString name = "vorn-" + qEnvironmentVariable("USER", "user");
    QString display = display_part();
    if (!display.isEmpty())
        name += "-" + display;
    return name.toStdString();
}

bool single_instance_start(const char *commandLine)
{
    QString base = base_path();
    lock = std::make_unique<QLockFile>(base + ".lock");
    lock->setStaleLockTime(0);  // only a live holder counts
    QByteArray socketPath = QFile::encodeName(base + ".socket");
    if (!lock->tryLock(0)) {
        if (hand_over(socketPath, commandLine))
            return false;
        // The holder does not answer: run as the first program.
        lock->removeStaleLockFile();
        lock->tryLock(0);
    }
    stop_with_process();
    if (listener < 0)
        listen_at(socketPath);
    return true;
}

void single_instance_stop()
{
    // The notifiers go before the descriptors they watch.
    delete watchers;
    watchers = nullptr;
    for (const auto &peer : peers)
        ::close(peer.first);
    peers.clear();
    stop_listening();
    lock.reset();
}
