// brisvane-rsrc on the built executable lists the seven resources with their
// values; damaged or missing containers are refused with a clear message.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

// status is the tool's exit code, or -1 when the pipe could not be opened or the process did not
// end by a normal exit. text holds standard output and standard error together.
struct Output {
    std::string text;
    int status;
};

// The path goes between single quotes in a shell command, so it may contain spaces but no single
// quote.
Output RunTool(const std::string& file)
{
    std::string command = std::string(BRISVANE_RSRC_TOOL) + " '" + file + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    Output out{"", -1};
    if (pipe == nullptr)
        return out;
    std::array<char, 512> buffer;
    size_t n;
    // Reads to the end of the output before pclose waits for the tool. A tool still writing to a
    // full or closed pipe could not finish normally.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.text.append(buffer.data(), n);
    int status = pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(Resources, TheExecutableCarriesTheSevenResources)
{
    Output out = RunTool(BRISVANE_EXECUTABLE);
    ASSERT_EQ(out.status, 0) << out.text;
    // Each entry is compared as a prefix of its line, so the two icon lines leave the text after
    // the comma open. The sizes can be checked by hand: the signature has 32 characters plus a
    // terminating zero, 33 bytes, and a 32x32 icon with one byte per pixel takes 1024.
    const char* expected[] = {
        "'MIMS'     1  BEOS:APP_SIG           33  \"application/x-vnd.tarno-brisvane\"\n",
        "'MIMS'     2  BEOS:TYPE              35  \"application/x-vnd.Be-elfexecutable\"\n",
        "'APPF'     1  BEOS:APP_FLAGS          4  0x00000001 (B_MULTIPLE_LAUNCH)\n",
        "'APPV'     1  BEOS:APP_VERSION      680  app 1.0.1 variety 0 (development) internal 1 short "
        "\"Brisvane\" long \"\"; system 0.0.0 variety 0 (development) internal 0 short \"\" long \"\"\n",
        "'MSGG'     1  BEOS:FILE_TYPES        12  empty message (what 0, no fields)\n",
        "'ICON'   101  BEOS:L:STD_ICON      1024  32x32 8-bit colour-mapped, ",
        "'MICN'   101  BEOS:M:STD_ICON       256  16x16 8-bit colour-mapped, ",
    };
    // Without a newline find returns npos, and npos + 1 wraps to 0, so the position stays valid
    // for compare and the comparison simply fails.
    size_t at = out.text.find('\n') + 1; // after the heading
    for (const char* line : expected) {
        EXPECT_EQ(out.text.compare(at, std::string(line).size(), line), 0) << "expected " << line << "in\n" << out.text;
        at = out.text.find('\n', at) + 1;
    }
    EXPECT_EQ(at, out.text.size()) << "nothing after the seventh resource";
}

TEST(Resources, FilesWithoutAReadableContainerAreRefused)
{
    const std::string path = ::testing::TempDir() + "brisvane-rsrc-case";
    struct Case {
        std::string content;
        const char* message;
    };
    // The binary cases pass their length, because a std::string built from the bare literal would
    // end at the first zero byte.
    const Case cases[] = {
        {"plain text, not an executable", "not a 64-bit little-endian ELF file"},
        {std::string("BRSR\x01\x00\x00\x00\x02\x00\x00\x00", 12), "truncated resource container at resource 1"},
        {std::string("BRSR\x02\x00\x00\x00\x00\x00\x00\x00", 12), "unknown resource container version"},
        // One resource whose name claims more bytes than the file has.
        {std::string("BRSR\x01\x00\x00\x00\x01\x00\x00\x00SMIM\x01\x00\x00\x00\xff\xff\xff\x7f", 24),
         "truncated resource container at resource 1"},
    };
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of this statement, so the tool sees the whole
        // content. Opening it also truncates what the previous case wrote.
        std::ofstream(path, std::ios::binary) << c.content;
        Output out = RunTool(path);
        EXPECT_EQ(out.status, 1);
        EXPECT_NE(out.text.find(c.message), std::string::npos) << out.text;
    }
    Output missing = RunTool(path + "-missing");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.text.find("cannot open"), std::string::npos);
    Output tool = RunTool(BRISVANE_RSRC_TOOL); // an ELF file without the section
    EXPECT_EQ(tool.status, 1);
    EXPECT_NE(tool.text.find("no .brisvane.rsrc section"), std::string::npos) << tool.text;
    std::remove(path.c_str());
}

} // namespace
