// Connections held by static owners at exit: libpq's functions stay usable while the
// static destructors run, whatever the order in which the owners were made. The probe
// (ExitProbe.cpp) connects in main, leaves that connection open, and connects once more
// from a static destructor.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Ended {
    std::string output;
    int status = -1;
};

// Runs the probe with the extra environment settings, standard error joined to output.
Ended RunProbe(const std::string& environment)
{
    Ended e;
    const std::string command = environment + " '" EXIT_PROBE_PATH "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return e;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        e.output.append(buffer, n);
    int status = pclose(pipe);
    e.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return e;
}

} // namespace

TEST(ExitOrder, WithoutLibpqTheAttemptAtExitSaysWhyAsTheFirstDid)
{
    Ended e = RunProbe("LD_LIBRARY_PATH='" NO_LIBPQ_DIR "'");
    EXPECT_EQ(e.status, 0) << e.output;
    const std::string failed = "Connection to database 'snort' failed.\n";
    const std::string first = "in main: " + failed;
    ASSERT_TRUE(e.output.starts_with(first + "could not load libpq.so.5: ")) << e.output;
    // The loader's reason, then the same two lines again from the static destructor.
    const size_t end = e.output.find('\n', first.size());
    ASSERT_NE(end, std::string::npos) << e.output;
    const std::string reason = e.output.substr(first.size(), end + 1 - first.size());
    EXPECT_EQ(e.output, first + reason + "at exit: " + failed + reason);
}

TEST(ExitOrder, AConnectionLeftOpenAndOneMadeAtExitBothWork)
{
    Ended e = RunProbe("");
    EXPECT_EQ(e.status, 0) << e.output;
    EXPECT_EQ(e.output, "in main: connected, rows\nat exit: connected, rows\n");
}
