#include "toolbox/files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// File calls over POSIX descriptors. Every failure is ioErr without a
// message: the callers know what the file was for and report it themselves.

namespace {

void copy_path(char *dst, const char *src)
{
    std::strncpy(dst, src, SFNAME_SIZE - 1);
    dst[SFNAME_SIZE - 1] = '\0';
}

}  // namespace

OSErr FSMakeFSSpec(int32_t vRefNum, int32_t dirID, MacString name, FSSpec *file_spec)
{
    file_spec->vRefNum = vRefNum;
    file_spec->parID = dirID;
    copy_path(file_spec->name, name.text);
    return noErr;
}

OSErr FSpCreate(const FSSpec *file_spec, OSType, OSType, int16_t)
{
    int fd = ::open(file_spec->name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return ioErr;
    ::close(fd);
    return noErr;
}

OSErr FSpOpenDF(const FSSpec *file_spec, int8_t permission, int32_t *refNum)
{
    int flags = permission == fsRdPerm ? O_RDONLY : permission == fsWrPerm ? O_WRONLY : O_RDWR;
    int fd = ::open(file_spec->name, flags | O_CLOEXEC);
    if (fd < 0)
        return ioErr;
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
            return ioErr;
        if (n == 0) {
            // The end of the file came first: callers that can rescue a
            // truncated file need to know that, and how much they got.
            *count = done;
            return eofErr;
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
    while (done < *count) {
        ssize_t n = ::write(refNum, p + done, size_t(*count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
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
    else
        return ioErr;
    return ::lseek(refNum, offset, whence) < 0 ? ioErr : noErr;
}

OSErr FSClose(int32_t refNum)
{
    ::close(refNum);
    return noErr;
}
