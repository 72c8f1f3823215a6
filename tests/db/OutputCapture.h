// Captures what the code under test writes to standard output and standard
// error, through real pipes, as a terminal-less reader of the program would
// see it. Separate: each stream into its own pipe. Merged: both streams into
// one pipe, to check the order in which lines of the two streams arrive.
//
// gtest reports failures on standard output too: assert after Stop().
#pragma once

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class OutputCapture {
public:
    enum Mode { Separate, Merged };

    explicit OutputCapture(Mode mode = Separate) : fMode(mode)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        fSavedOut = dup(STDOUT_FILENO);
        fSavedErr = dup(STDERR_FILENO);
        Redirect(STDOUT_FILENO, fOut);
        if (fMode == Merged)
            dup2(STDOUT_FILENO, STDERR_FILENO);
        else
            Redirect(STDERR_FILENO, fErr);
    }

    ~OutputCapture() { Stop(); }

    // Restores both streams and waits until everything written has been read.
    void Stop()
    {
        if (fSavedOut < 0)
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(fSavedOut, STDOUT_FILENO);
        dup2(fSavedErr, STDERR_FILENO);
        close(fSavedOut);
        close(fSavedErr);
        fSavedOut = fSavedErr = -1;
        // Our copies of the write ends are gone now; the readers see end of file.
        fOut.Join();
        fErr.Join();
    }

    const std::string& Out() const { return fOut.text; }
    const std::string& Err() const { return fErr.text; }
    // In Merged mode, both streams as they arrived.
    const std::string& All() const { return fOut.text; }

    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    struct Reader {
        std::thread thread;
        std::string text;

        void Join()
        {
            if (thread.joinable())
                thread.join();
        }
    };

    static void Redirect(int fd, Reader& reader)
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        dup2(ends[1], fd);
        close(ends[1]);
        int readEnd = ends[0];
        reader.thread = std::thread([readEnd, &reader] {
            char buffer[4096];
            for (ssize_t n; (n = read(readEnd, buffer, sizeof buffer)) > 0;)
                reader.text.append(buffer, size_t(n));
            close(readEnd);
        });
    }

    Mode fMode;
    int fSavedOut = -1;
    int fSavedErr = -1;
    Reader fOut;
    Reader fErr;
};
