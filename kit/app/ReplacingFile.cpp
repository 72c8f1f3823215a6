/*
 * Writes a file under a temporary name and moves it into place on Commit. The constructor opens
 * the temporary file, the owner writes through its descriptor and reports failures with Fail, and
 * Commit or Discard ends the work. fError holds the first failure and fDone marks that nothing is
 * left to close or remove.
 */
#include "ReplacingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace kit {

namespace {

// A new file beside `path`, open for writing, with the mode new files get.
int CreateTemporary(const std::string& path, std::string* temporary)
{
    // "/a/b.txt" splits into "/a/" and "b.txt"; a bare "b.txt" has an empty folder. Staying in the
    // same folder matters because rename cannot cross file systems.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = folder + "." + name + ".part-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                     std::to_string(random() % 1000000);
        // O_EXCL refuses a name already in use, so no existing file is overwritten; only that
        // error leads to another try.
        const int fd = open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

ReplacingFile::ReplacingFile(std::string path) : fPath(std::move(path))
{
    fFd = CreateTemporary(fPath, &fTemporary);
    if (fFd < 0) {
        fError = errno;
        fDone = true;
    }
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Fail(int error)
{
    // An error of 0 becomes EIO, or Commit would take the failure for success.
    if (fError == 0)
        fError = error != 0 ? error : EIO;
}

int ReplacingFile::Commit()
{
    // A second Commit after a successful one gets EBADF, not 0.
    if (fDone)
        return fError != 0 ? fError : EBADF;
    // On the disk before it takes the final name, so that a crash leaves the old file or the new one.
    if (fError == 0 && fsync(fFd) != 0)
        fError = errno;
    // Closed even after a failure, to release the descriptor; an earlier error is kept.
    if (close(fFd) != 0 && fError == 0)
        fError = errno;
    fFd = -1;
    if (fError == 0 && rename(fTemporary.c_str(), fPath.c_str()) != 0)
        fError = errno;
    if (fError != 0)
        unlink(fTemporary.c_str());
    fDone = true;
    return fError;
}

void ReplacingFile::Discard()
{
    if (fDone)
        return;
    close(fFd);
    fFd = -1;
    unlink(fTemporary.c_str());
    fDone = true;
}

std::string ReplacingFile::Message(int error, const std::string& path)
{
    return "Cannot write " + path + ": " + std::strerror(error);
}

} // namespace kit
