#include "toolbox/files.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// File calls over POSIX descriptors. Every failure is a code without a
// message: the callers know what the file was for and report it themselves,
// with the system's own words kept here.

namespace {

void copy_path(char *dst, const char *src)
{
    std::strncpy(dst, src, SFNAME_SIZE - 1);
    dst[SFNAME_SIZE - 1] = '\0';
}

bool opens_for_writing(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

// Takes one write off the count of an injected failure; true when this is
// the write that fails.
bool write_fails_now()
{
    return file_faults.failing_write > 0 && --file_faults.failing_write == 0;
}

struct SideFile {
    int32_t refNum;
    std::string path;   // the side file
    std::string target; // the file it replaces
};
std::vector<SideFile> side_files;

SideFile take_side_file(int32_t refNum)
{
    for (size_t i = 0; i < side_files.size(); ++i)
        if (side_files[i].refNum == refNum) {
            SideFile found = side_files[i];
            side_files.erase(side_files.begin() + long(i));
            return found;
        }
    return {-1, {}, {}};
}

std::string folder_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The folder is flushed so that the rename itself survives a crash. The
// new file is in place by then, so a failure here is not the save's.
void sync_folder(const std::string &path)
{
    int dir = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    ::fsync(dir);
    ::close(dir);
}

struct FileFailure {
    OSErr code = noErr;
    int error = 0;
    std::string path;
    std::string words; // where the system has no words for it
};
FileFailure last_failure;

// The name a descriptor was opened under; a side file goes by its target.
std::string path_of(int32_t refNum)
{
    for (const SideFile &side : side_files)
        if (side.refNum == refNum)
            return side.target;
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", int(refNum));
    ssize_t n = ::readlink(link, path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

OSErr failed(OSErr code, int error, const std::string &path)
{
    last_failure = {code, error, path, {}};
    return code;
}

OSErr failed_because(OSErr code, const char *words, const std::string &path)
{
    last_failure = {code, 0, path, words};
    return code;
}

// The file calls that open start a new piece of work: an older failure,
// reported or not, says nothing about it.
void forget_failure() { last_failure = {}; }

}  // namespace

FileFaults file_faults;

std::string take_file_failure_words(OSErr code)
{
    FileFailure failure = last_failure;
    last_failure = {};
    if (code == noErr || failure.code != code || (failure.error == 0 && failure.words.empty()))
        return {};
    std::string words = failure.error ? std::strerror(failure.error) : failure.words;
    return failure.path.empty() ? words : words + ": " + failure.path;
}

OSErr FSMakeFSSpec(int32_t vRefNum, int32_t dirID, MacString name, FSSpec *file_spec)
{
    file_spec->vRefNum = vRefNum;
    file_spec->parID = dirID;
    copy_path(file_spec->name, name.text);
    return noErr;
}

OSErr FSpCreate(const FSSpec *file_spec, OSType, OSType, int16_t)
{
    // An injected fault stands for the failure a read-only folder gives.
    if (file_faults.open_for_writing)
        return failed(ioErr, EACCES, file_spec->name);
    int fd = ::open(file_spec->name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return failed(ioErr, errno, file_spec->name);
    forget_failure();
    ::close(fd);
    return noErr;
}

OSErr FSpOpenDF(const FSSpec *file_spec, int8_t permission, int32_t *refNum)
{
    int flags = permission == fsRdPerm ? O_RDONLY : permission == fsWrPerm ? O_WRONLY : O_RDWR;
    if (opens_for_writing(flags) && file_faults.open_for_writing)
        return failed(ioErr, EACCES, file_spec->name);
    // Not blocking: a pipe with no writer would hold the open until one came.
    int fd = ::open(file_spec->name, flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return failed(ioErr, errno, file_spec->name);
    // A folder or a pipe opens, but reading it as a file fails in ways that
    // tell a user nothing.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed_because(ioErr, "Not a file (a folder, a pipe or a device)", file_spec->name);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    forget_failure();
    *refNum = fd;
    return noErr;
}

OSErr FSpGetFInfo(const FSSpec *, FInfo *info)
{
    std::memset(info, 0, sizeof *info);
    return noErr;
}

OSErr FSRead(int32_t refNum, int32_t *count, void *buffer)
{
    if (*count < 0)
        return ioErr;
    char *p = static_cast<char *>(buffer);
    int32_t done = 0;
    while (done < *count) {
        ssize_t n = ::read(refNum, p + done, size_t(*count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(ioErr, errno, path_of(refNum));
        if (n == 0) {
            // The end of the file came first: callers that can rescue a
            // truncated file need to know that, and how much they got.
            *count = done;
            return failed_because(eofErr, "The file ends early", path_of(refNum));
        }
        done += int32_t(n);
    }
    return noErr;
}

OSErr FSWrite(int32_t refNum, int32_t *count, const void *buffer)
{
    if (*count < 0)
        return ioErr;
    const char *p = static_cast<const char *>(buffer);
    int32_t done = 0;
    if (write_fails_now()) {
        if (!file_faults.disk_full)
            return failed(ioErr, EIO, path_of(refNum));
        // A full disk takes what fits and refuses the rest.
        if (::write(refNum, p, size_t(*count / 2)) < 0)
            return failed(ioErr, errno, path_of(refNum));
        return failed(dskFulErr, ENOSPC, path_of(refNum));
    }
    while (done < *count) {
        ssize_t n = ::write(refNum, p + done, size_t(*count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == ENOSPC)
            return failed(dskFulErr, ENOSPC, path_of(refNum));
        if (n < 0)
            return failed(ioErr, errno, path_of(refNum));
        if (n == 0)
            return ioErr;
        done += int32_t(n);
    }
    return noErr;
}

OSErr GetEOF(int32_t refNum, int32_t *eof)
{
    off_t here = ::lseek(refNum, 0, SEEK_CUR);
    if (here < 0)
        return ioErr;
    off_t end = ::lseek(refNum, 0, SEEK_END);
    if (::lseek(refNum, here, SEEK_SET) < 0 || end < 0 || end > INT32_MAX)
        return ioErr;
    *eof = int32_t(end);
    return noErr;
}

OSErr GetFPos(int32_t refNum, int32_t *pos)
{
    off_t here = ::lseek(refNum, 0, SEEK_CUR);
    if (here < 0 || here > INT32_MAX)
        return ioErr;
    *pos = int32_t(here);
    return noErr;
}

OSErr SetFPos(int32_t refNum, int16_t posMode, int32_t offset)
{
    int whence;
    if (posMode == fsFromStart)
        whence = SEEK_SET;
    else if (posMode == fsFromLEOF)
        whence = SEEK_END;
    else if (posMode == fsFromMark)
        whence = SEEK_CUR;
    else
        return ioErr;
    return ::lseek(refNum, offset, whence) < 0 ? ioErr : noErr;
}

// A failed close can mean the data never reached the disk (a network
// folder, a full disk found late), so it is reported.
OSErr FSClose(int32_t refNum)
{
    return ::close(refNum) == 0 ? noErr : ioErr;
}

namespace {

// Where the side files of target lie and the name they start with.
struct SidePlace {
    std::string path, folder, base;
};

SidePlace side_place(const FSSpec *target)
{
    // A link is replaced by way of the file it names, not turned into a file.
    SidePlace place{target->name, {}, {}};
    if (char *real = ::realpath(target->name, nullptr)) {
        place.path = real;
        std::free(real);
    }
    place.folder = folder_of(place.path);
    const size_t slash = place.path.rfind('/');
    place.base = place.path.substr(slash == std::string::npos ? 0 : slash + 1);
    return place;
}

// The process that wrote a side file named ".<base>.<pid>.<n>.saving";
// 0 when the name is not one of target's side files.
long side_file_process(const std::string &name, const std::string &base)
{
    const std::string start = "." + base + ".", end = ".saving";
    if (name.size() <= start.size() + end.size() || name.compare(0, start.size(), start) != 0 ||
        name.compare(name.size() - end.size(), end.size(), end) != 0)
        return 0;
    const std::string middle = name.substr(start.size(), name.size() - start.size() - end.size());
    long pid = 0;
    unsigned serial = 0;
    int used = 0;
    if (std::sscanf(middle.c_str(), "%ld.%u%n", &pid, &serial, &used) != 2 || size_t(used) != middle.size() ||
        middle.find_first_not_of("0123456789.") != std::string::npos)
        return 0;
    return pid > 0 ? pid : 0;
}

} // namespace

void FSRemoveStaleSideFiles(const FSSpec *target)
{
    const SidePlace place = side_place(target);
    DIR *dir = ::opendir(place.folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const long pid = side_file_process(entry->d_name, place.base);
        // A process we may not signal is alive all the same.
        if (pid && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            ::unlink((place.folder + "/" + entry->d_name).c_str());
    }
    ::closedir(dir);
}

OSErr FSpCreateSideFile(const FSSpec *target, int32_t *refNum)
{
    if (file_faults.open_for_writing)
        return failed(ioErr, EACCES, target->name);
    const SidePlace place = side_place(target);
    const std::string &path = place.path, &folder = place.folder, &base = place.base;
    FSRemoveStaleSideFiles(target);
    struct stat old_file {};
    const bool exists = ::stat(path.c_str(), &old_file) == 0;
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, ".%ld.%u.saving", long(::getpid()), serial++);
        std::string side = folder + "/." + base + name;
        int fd = ::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        // The side file is ours; the user knows only the file they chose.
        if (fd < 0)
            return failed(errno == ENOSPC ? dskFulErr : ioErr, errno, path);
        if (exists && ::fchmod(fd, old_file.st_mode & 07777) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(side.c_str());
            return failed(ioErr, error, path);
        }
        forget_failure();
        side_files.push_back({fd, side, path});
        *refNum = fd;
        return noErr;
    }
    return ioErr;
}

OSErr FSCommitSideFile(int32_t refNum)
{
    SideFile side = take_side_file(refNum);
    if (side.refNum < 0)
        return ioErr;
    // The first failure is the one the system's words explain.
    int error = 0;
    if (file_faults.sync || ::fsync(refNum) != 0)
        error = file_faults.sync ? EIO : errno;
    if ((::close(refNum) != 0 || file_faults.close) && !error)
        error = file_faults.close ? EIO : errno;
    if (!error && (file_faults.rename || ::rename(side.path.c_str(), side.target.c_str()) != 0))
        error = file_faults.rename ? EIO : errno;
    if (error) {
        ::unlink(side.path.c_str());
        return failed(ioErr, error, side.target);
    }
    sync_folder(side.target);
    return noErr;
}

void FSDiscardSideFile(int32_t refNum)
{
    SideFile side = take_side_file(refNum);
    if (side.refNum < 0)
        return;
    ::close(refNum);
    ::unlink(side.path.c_str());
}
