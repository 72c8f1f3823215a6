// The command line of every program the project builds: --help prints the usage on standard
// output, --version the name and version, both with status 0 and without a display (DISPLAY and
// WAYLAND_DISPLAY are empty, so a program that tried to open one would end with status 1); an
// unknown option prints the usage on standard error and ends with status 2.
#include "E2eSupport.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

struct ProgramCase {
    const char* name;
    const char* path;     // in the build folder
    const char* helpWord; // a word of its usage
};

const ProgramCase kPrograms[] = {
    {"brisvane", "app/brisvane", "BRISVANE_DISPLAY"},
    {"brisvane-feeder", "tools/feeder/brisvane-feeder", "--interval"},
    {"brisvane-screenshot", "tools/screenshot/brisvane-screenshot", "--server"},
    {"brisvane-rsrc", "tools/rsrc/brisvane-rsrc", "resource"},
    {"snortgen", "tools/snortgen/snortgen", "--alerts"},
};

const Env kNoDesktop = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"BRISVANE_DISPLAY", "sdl"}};

// The version the build was made with, as CMake's cache holds it.
std::string ProjectVersion()
{
    const std::string cache = ReadFile(BuildDir() + "/CMakeCache.txt");
    const std::string key = "CMAKE_PROJECT_VERSION:STATIC=";
    const size_t at = cache.find(key);
    if (at == std::string::npos)
        return "";
    const size_t from = at + key.size();
    return cache.substr(from, cache.find('\n', from) - from);
}

TEST(CommandLine, EveryProgramAnswersHelpVersionAndAnUnknownOption)
{
    ASSERT_FALSE(ProgramPath().empty()) << "the program is not built";
    const std::string version = ProjectVersion();
    ASSERT_FALSE(version.empty());
    for (const ProgramCase& p : kPrograms) {
        const std::string program = BuildDir() + "/" + p.path;
        const std::string usage = std::string("usage: ") + p.name;
        const struct {
            const char* arg;
            int status;
            bool onOut; // the text is on standard output, nothing on standard error
            std::string text;
        } cases[] = {
            {"--help", 0, true, usage},
            {"-h", 0, true, p.helpWord},
            {"--version", 0, true, std::string(p.name) + " " + version + "\n"},
            {"--bogus", 2, false, std::string(p.name) + ": unknown option"},
        };
        for (const auto& c : cases) {
            CommandResult r = e2e::Run({program, c.arg}, kNoDesktop, 30s);
            SCOPED_TRACE(std::string(p.name) + " " + c.arg);
            EXPECT_EQ(r.status, c.status) << r.err;
            const std::string& shown = c.onOut ? r.out : r.err;
            const std::string& quiet = c.onOut ? r.err : r.out;
            EXPECT_NE(shown.find(c.text), std::string::npos) << shown;
            EXPECT_EQ(quiet, "");
            if (c.arg == std::string("--version")) {
                EXPECT_EQ(r.out, c.text); // one line, nothing else
            }
            if (c.status == 2) {
                EXPECT_NE(r.err.find(usage), std::string::npos) << "no usage after the fault";
            }
        }
    }
}

// What the program itself takes besides its two options: nothing. "--" ends the options.
TEST(CommandLine, BrisvaneRefusesArgumentsItDoesNotTake)
{
    ASSERT_FALSE(ProgramPath().empty());
    const struct {
        std::vector<std::string> args;
        const char* fault;
    } cases[] = {
        {{"--display=:0"}, "unknown option --display=:0"},
        {{"-x"}, "unknown option -x"},
        {{"alerts.db"}, "unexpected argument alerts.db"},
        {{"--", "--help"}, "unexpected argument --help"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{ProgramPath()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CommandResult r = e2e::Run(argv, kNoDesktop, 30s);
        EXPECT_EQ(r.status, 2) << c.fault;
        EXPECT_NE(r.err.find(std::string("brisvane: ") + c.fault), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The standard options win wherever they stand before "--", as the first argument seen.
    CommandResult r = e2e::Run({ProgramPath(), "--version", "--bogus"}, kNoDesktop, 30s);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("brisvane ", 0), 0u) << r.out;
}

} // namespace
