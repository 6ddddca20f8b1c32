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
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The hand-over is a 4-byte big-endian length and the text; anything longer
// than this is not a command line and is dropped unread.
constexpr uint32_t max_message = 4096;

QString instance_name;
std::unique_ptr<QLockFile> lock;
QLocalServer *server = nullptr;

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

// The socket and the lock go with the process however it ends normally:
// with the application object (the usual way, while Qt can still close the
// server) or through exit() while the application object still stands.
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

void accept_connection()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            *buffer += socket->readAll();
            if (buffer->size() < 4)
                return;
            const auto *b = reinterpret_cast<const unsigned char *>(buffer->constData());
            uint32_t length = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
            if (length > max_message) {
                socket->abort();
                return;
            }
            if (uint32_t(buffer->size()) < 4 + length)
                return;
            receive(buffer->mid(4, int(length)));
            socket->disconnectFromServer();
        });
    }
}

bool hand_over(const QString &socketPath, const char *commandLine)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000))
        return false;
    QByteArray text(commandLine);
    if (uint32_t(text.size()) > max_message)
        text.truncate(int(max_message));
    uint32_t n = uint32_t(text.size());
    const char header[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    socket.write(header, 4);
    socket.write(text);
    socket.flush();
    bool ok = socket.waitForBytesWritten(2000) || socket.bytesToWrite() == 0;
    // The receiver closes once it has the whole text.
    if (socket.state() == QLocalSocket::ConnectedState)
        socket.waitForDisconnected(2000);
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
    if (!lock->tryLock(0)) {
        if (hand_over(base + ".socket", commandLine))
            return false;
        // The holder does not answer: run as the first program.
        lock->removeStaleLockFile();
        lock->tryLock(0);
    }
    stop_with_process();
    server = new QLocalServer;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(base + ".socket");
    if (server->listen(base + ".socket"))
        QObject::connect(server, &QLocalServer::newConnection, server, accept_connection);
    return true;
}

void single_instance_stop()
{
    delete server;
    server = nullptr;
    lock.reset();
}
