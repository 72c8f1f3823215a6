// ReplacingFile: a file written under a temporary name beside its final one and renamed over
// it only once it is whole. The constructor creates the temporary file (the mode new files
// get); Commit flushes it to the disk, closes it and renames it, so the final name holds either
// what it held before or the whole new file, never part of one. A file never committed (a
// failure, a cancel, the owner going away) is removed. Failures are errno values with a
// sentence for the window (Message). One thread at a time.
#pragma once

#include <string>

namespace kit {

class ReplacingFile {
public:
    explicit ReplacingFile(std::string path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The temporary file's descriptor, -1 when it could not be made (Error says why). It stays
    // this object's: a writer that wants a stream of its own takes a dup of it.
    int Fd() const { return fFd; }
    // The first failure (an errno value), 0 while there is none.
    int Error() const { return fError; }
    // Keeps a failure met while writing, so that Commit does not rename.
    void Fail(int error);
    const std::string& Path() const { return fPath; }

    // Syncs, closes and renames over the final name; the errno value of the first failure (the
    // temporary file is then removed), 0 when the file now stands under its final name.
    int Commit();
    // Closes and removes the temporary file.
    void Discard();

    // "Cannot write <path>: <the error's text>".
    static std::string Message(int error, const std::string& path);

private:
    std::string fPath;
    std::string fTemporary;
    int fFd = -1;
    int fError = 0;
    bool fDone = false;
};

} // namespace kit
