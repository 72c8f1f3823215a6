// Saving a list's rows: CSV and tab-separated text exactly as written (and as
// Python's csv module reads them back), which rows a list hands over, and
// failures that come back as values with nothing half-written under the
// final name.
#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <RowFile.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kit::FieldFormat;
using kit::RowTable;
using kit::WriteRowFile;

namespace {

// Checks the row writer by the bytes it leaves on disk, by the status and message it returns when
// it cannot finish, and by the table that a list view hands it. Most tests wrap strings in a row
// table, write it to a path in a folder of their own, then compare the file's raw content and the
// names left in that folder. The folder is made before each such test and removed after it, so a
// leftover name can only come from the test itself. The last two tests need no folder: one maps
// file names to formats, the other reads a list's rows straight from the table.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The cell callback returns views, not strings, so something must keep the text alive after this
// function returns. The shared pointer captured by the callback does that.
RowTable Table(std::vector<std::string> titles, std::vector<std::vector<std::string>> rows)
{
    RowTable table;
    table.titles = std::move(titles);
    // The count has to be read before the rows are moved away below.
    table.rows = rows.size();
    auto shared = std::make_shared<std::vector<std::vector<std::string>>>(std::move(rows));
    // No bounds check here: a caller must keep row below rows, and column below the length of that
    // row.
    table.cell = [shared](size_t row, size_t column) { return std::string_view((*shared)[row][column]); };
    return table;
}

// A fresh folder for each test.
struct RowFileTest : ::testing::Test {
    fs::path dir;
    void SetUp() override
    {
        // Process id and test name together keep two runs, or two tests of one run, out of each
        // other's folder.
        dir = fs::path(testing::TempDir()) / ("rowfile-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so an aborted earlier run may have left a folder of this name.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // A test may have taken away the write permission, and without it the entries inside could
        // not be deleted.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    // Names in the folder: nothing left over besides what is expected.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives names in no fixed order; sorting makes the comparison with a
        // literal list possible.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Each field provokes one rule: a comma, quotes, a line feed, an escape character next to a tab,
// an empty field, and letters outside ASCII.
const RowTable kHostile = Table({"Signature", "Count", "Source"}, {
                                                                      {"ET SCAN, nmap", "12", "10.0.0.1"},
                                                                      {"say \"hi\"", "3", "line\nbreak"},
                                                                      {"\x1b[2J\ttab", "", "Zürich"},
                                                                  });

TEST_F(RowFileTest, CsvAndTabSeparatedAreWrittenExactly)
{
    // The comma forces quotes only in the CSV case, while a quote, a line feed or a tab forces
    // them in both. Inner quotes are doubled, so say "hi" becomes "say ""hi""". The escape
    // character is replaced by the visible symbol U+241B, three bytes in UTF-8. Rows end in CR LF
    // for CSV and in LF for tab-separated text, but a line feed inside a field stays as it was.
    struct Case {
        const char* name;
        FieldFormat format;
        const char* expected;
    };
    const Case cases[] = {
        {"rows.csv", FieldFormat::kCsv,
         "Signature,Count,Source\r\n"
         "\"ET SCAN, nmap\",12,10.0.0.1\r\n"
         "\"say \"\"hi\"\"\",3,\"line\nbreak\"\r\n"
         "\"\xE2\x90\x9B[2J\ttab\",,Zürich\r\n"},
        {"rows.tsv", FieldFormat::kTabSeparated,
         "Signature\tCount\tSource\n"
         "ET SCAN, nmap\t12\t10.0.0.1\n"
         "\"say \"\"hi\"\"\"\t3\t\"line\nbreak\"\n"
         "\"\xE2\x90\x9B[2J\ttab\"\t\tZürich\n"},
    };
    for (const Case& c : cases) {
        const auto result = WriteRowFile((dir / c.name).string(), c.format, kHostile);
        ASSERT_TRUE(result.ok()) << result.message;
        // Only data rows count; the title line is not included.
        EXPECT_EQ(result.rows, 3u);
        EXPECT_EQ(ReadFile(dir / c.name), c.expected) << c.name;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"rows.csv", "rows.tsv"})) << "no temporary file is left";
}

TEST_F(RowFileTest, PythonsCsvModuleReadsTheFieldsBack)
{
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 missing";
    const fs::path csv = dir / "rows.csv";
    ASSERT_TRUE(WriteRowFile(csv.string(), FieldFormat::kCsv, kHostile).ok());
    const fs::path out = dir / "read.txt";
    // The empty newline argument keeps Python from translating line ends, so the csv reader itself
    // sees the line feed inside the quoted field.
    const std::string command = "python3 -c 'import csv,sys\n"
                                "rows=list(csv.reader(open(sys.argv[1],newline=\"\",encoding=\"utf-8\")))\n"
                                "print(repr(rows))' " +
                                csv.string() + " > " + out.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    // repr prints the line feed and the tab as backslash sequences, hence the doubled backslashes
    // here. The escape character comes back as its symbol: that replacement is not undone by
    // reading.
    EXPECT_EQ(ReadFile(out), "[['Signature', 'Count', 'Source'], ['ET SCAN, nmap', '12', '10.0.0.1'], "
                             "['say \"hi\"', '3', 'line\\nbreak'], ['\xE2\x90\x9B[2J\\ttab', '', 'Zürich']]\n");
}

TEST_F(RowFileTest, FailuresAreValuesAndLeaveTheOldFile)
{
    // A folder that is not there.
    auto result = WriteRowFile((dir / "missing" / "rows.csv").string(), FieldFormat::kCsv, kHostile);
    EXPECT_EQ(result.status, B_ENTRY_NOT_FOUND);
    EXPECT_NE(result.message.find("missing/rows.csv"), std::string::npos) << result.message;

    // The disk fills up half way (a file size limit stands in for it): the old file stays whole.
    const fs::path path = dir / "rows.csv";
    {
        // The unnamed stream is closed at the end of the statement, so the old text is on disk
        // before the writer starts.
        std::ofstream(path) << "old contents\n";
    }
    // One row takes 40 + 4 + 2 = 46 bytes (the long field, then ",1,2", then CR LF), so 100000
    // rows need about 4.6 million bytes. The limit of 1048576 bytes set below is reached after
    // some 22800 rows, well inside the data.
    std::vector<std::vector<std::string>> many(100000, {"a signature long enough to fill the file", "1", "2"});
    const RowTable big = Table({"a", "b", "c"}, many);
    struct rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    struct sigaction ignore {
    }, old{};
    // By default SIGXFSZ ends the process. Ignored, it lets the write over the limit fail with an
    // error the writer can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    struct rlimit small = before;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 1 << 20;
    setrlimit(RLIMIT_FSIZE, &small);
    result = WriteRowFile(path.string(), FieldFormat::kCsv, big);
    // Limit and signal handling go back before the first expectation, so that nothing the checks
    // print or read runs under them.
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_EQ(result.status, B_IO_ERROR);
    EXPECT_NE(result.message.find("Cannot write"), std::string::npos) << result.message;
    EXPECT_EQ(ReadFile(path), "old contents\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"rows.csv"}) << "the temporary file is removed";

    // Stopped through the progress: nothing under the final name.
    result = WriteRowFile((dir / "stopped.csv").string(), FieldFormat::kCsv, big,
                          [](size_t done, size_t) { return done < 1000; });
    // The callback answers false once 1000 of the 100000 rows are done, which stops the writer.
    // The folder then still holds just the file from the step before.
    EXPECT_EQ(result.status, B_CANCELED);
    EXPECT_EQ(Names(), std::vector<std::string>{"rows.csv"});

    // A folder we may not write to (root may write anywhere).
    if (geteuid() != 0) {
        // Read and execute still let the folder be listed and entered, but no new file can be
        // created in it. TearDown gives the permissions back.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        result = WriteRowFile((dir / "denied.csv").string(), FieldFormat::kCsv, kHostile);
        EXPECT_EQ(result.status, B_PERMISSION_DENIED);
    }
}

TEST(RowFileFormat, TheNameChoosesTheFormat)
{
    // Upper and lower case count alike, and a name without an extension means CSV. In
    // "dir.tsv/alerts" the dot belongs to the folder, so it must not choose the format.
    const std::pair<const char*, FieldFormat> cases[] = {
        {"alerts.csv", FieldFormat::kCsv},          {"alerts.CSV", FieldFormat::kCsv},
        {"alerts.tsv", FieldFormat::kTabSeparated}, {"alerts.TXT", FieldFormat::kTabSeparated},
        {"alerts.tab", FieldFormat::kTabSeparated}, {"alerts", FieldFormat::kCsv},
        {"dir.tsv/alerts", FieldFormat::kCsv},
    };
    for (const auto& [name, format] : cases)
        EXPECT_EQ(kit::FormatForName(name), format) << name;
}

TEST(RowFileList, SelectedRowsInTheListsOrderOrAllRows)
{
    kit::headless::TestApp app;
    CLVContainerView* container = nullptr;
    auto* list = new ColumnListView(BRect(0, 0, 299, 199), &container, nullptr, B_FOLLOW_NONE,
                                    B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_MULTIPLE_SELECTION_LIST, true, true,
                                    true, true, B_FANCY_BORDER, be_plain_font);
    // The list's constructor fills in container through its pointer argument, so ownership can be
    // taken only after that call.
    std::unique_ptr<CLVContainerView> owner(container);
    list->AddColumn(new CLVColumn("Name", 100, CLV_SORT_KEYABLE, 20));
    list->AddColumn(new CLVColumn("Rank", 50, CLV_SORT_KEYABLE, 20));
    list->SetSortFunction(CLVEasyItem::CompareItems);
    std::vector<std::unique_ptr<CLVEasyItem>> rows;
    for (const char* name : {"delta", "alpha", "charlie", "bravo"}) {
        rows.push_back(std::make_unique<CLVEasyItem>(0, false, false, 20.0f));
        rows.back()->SetColumnContent(0, name);
        // The size is read after the push, so the ranks run from 1 for delta to 4 for bravo.
        rows.back()->SetColumnContent(1, std::to_string(rows.size()).c_str());
        list->AddItem(rows.back().get());
    }
    // Asks for a new table on each call, so the text reflects the selection and order at that
    // moment.
    auto texts = [&] {
        const RowTable table = kit::ListTable(list);
        std::string out = table.titles[0] + "," + table.titles[1] + ";";
        for (size_t r = 0; r < table.rows; ++r)
            out += std::string(table.cell(r, 0)) + ",";
        return out;
    };
    EXPECT_EQ(texts(), "Name,Rank;delta,alpha,charlie,bravo,") << "none selected: all";
    list->Select(2);
    EXPECT_EQ(texts(), "Name,Rank;delta,alpha,charlie,bravo,") << "one selected: all";
    // Without the second argument the earlier selection of row 2 is replaced; with it, row 3 is
    // added. That selects delta and bravo. Sorting by name moves them to rows 3 and 1, and the
    // selection goes with the items: rows 0 and 3 would now be alpha and delta.
    list->Select(0);
    list->Select(3, true);
    list->SetSortKey(0);
    EXPECT_EQ(texts(), "Name,Rank;bravo,delta,") << "the selected rows in the sorted order";
    // The items belong to rows, which is destroyed before owner, so the list must let go of its
    // pointers first.
    list->MakeEmpty();
}

} // namespace
