// The column list with a million rows of eight short texts, measured against
// plain baselines in the same run (these machines are noisy; only ratios carry
// over). Each figure is the median of several repetitions.
//
//   append: AddItem of rows built with SetColumnContent, vs building the same
//           texts into a std::vector<std::string>;                goal <= 2
//   memory: heap bytes per row beyond the bytes of its texts;     goal <= 160
//   frame:  drawing the list scrolled to places far apart in 1,000,000 rows
//           (texts laid out before), vs the same list with 100 rows; goal <= 1.2
//           (also shown, without a goal: frames on rows never drawn before,
//           which pay for laying out their texts)
//   sort:   sorting by a column, vs std::stable_sort of the same texts with the
//           same comparison;                                       goal <= 3
//   copy:   Ctrl+A and Ctrl+C of every row (SelectAll, then the text a copy
//           puts on the clipboard: tab-separated, made safe and quoted), vs
//           joining the same texts with tabs and newlines;         goal <= 2
//           (also shown: select all alone, and walking the selection
//           with CurrentSelection(n))
//   save:   saving every row as CSV (the list's table, fields made safe and
//           quoted, a temporary file flushed to the disk and renamed), vs
//           fwrite of the same texts with commas and newlines;     goal <= 2
//           (in the folder of TMPDIR, /tmp by default)
//
// Usage: bench_columnlist [--rows N] [--repeat R] [--only append|sort|copy|save|frame]
#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <HeadlessDisplay.h>
#include <RowFile.h>
#include <Window.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace kit::headless;

namespace {

constexpr int kColumns = 8;

// The alert list's row type: eight texts, as the program's rows are.
class BenchRow : public CLVEasyItem {
public:
    explicit BenchRow(const char* const* texts) : CLVEasyItem(0, false, false, 20.0f)
    {
        for (int c = 0; c < kColumns; ++c)
            SetColumnContent(c, texts[c], true, false);
    }
};

// All texts of all rows, made up front so that no measurement pays for them.
struct Texts {
    std::vector<char> pool;
    std::vector<size_t> offsets; // rows * kColumns
    size_t bytes = 0;            // sum of the texts' lengths
    std::vector<const char*> pointers;

    const char* const* Row(size_t row) const { return pointers.data() + row * kColumns; }
};

Texts MakeTexts(size_t rows)
{
    static const char* const kSignatures[] = {
        "ICMP PING NMAP",
        "SCAN nmap XMAS",
        "WEB-IIS cmd.exe access",
        "ICMP Destination Unreachable Port Unreachable",
        "BAD-TRAFFIC tcp port 0 traffic",
        "SNMP request udp",
        "DNS zone transfer TCP",
        "WEB-MISC robots.txt access",
        "ATTACK-RESPONSES 403 Forbidden",
        "SCAN Proxy Port 8080 attempt",
        "ICMP Echo Reply",
        "SHELLCODE x86 NOOP",
    };
    static const char* const kTypes[] = {"TCP", "UDP", "ICMP", "RAW"};
    std::mt19937 random(12345);
    Texts texts;
    texts.offsets.reserve(rows * kColumns);
    char buffer[128];
    auto add = [&](const char* text) {
        const size_t length = strlen(text);
        texts.offsets.push_back(texts.pool.size());
        texts.pool.insert(texts.pool.end(), text, text + length + 1);
        texts.bytes += length;
    };
    for (size_t i = 0; i < rows; ++i) {
        snprintf(buffer, sizeof buffer, "%u", unsigned(random() % 3 + 1));
        add(buffer);
        add(kSignatures[random() % (sizeof kSignatures / sizeof *kSignatures)]);
        add(kTypes[random() % 4]);
        snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", unsigned(random() % 223 + 1), unsigned(random() % 256),
                 unsigned(random() % 256), unsigned(random() % 256));
        add(buffer);
        snprintf(buffer, sizeof buffer, "%u", unsigned(random() % 65536));
        add(buffer);
        snprintf(buffer, sizeof buffer, "192.168.%u.%u", unsigned(random() % 256), unsigned(random() % 256));
        add(buffer);
        snprintf(buffer, sizeof buffer, "%u", unsigned(random() % 1024));
        add(buffer);
        const unsigned second = unsigned(random() % (30 * 86400));
        snprintf(buffer, sizeof buffer, "2026-11-%02u %02u:%02u:%02u", second / 86400 + 1, second / 3600 % 24,
                 second / 60 % 60, second % 60);
        add(buffer);
    }
    texts.pointers.reserve(texts.offsets.size());
    for (size_t offset : texts.offsets)
        texts.pointers.push_back(texts.pool.data() + offset);
    return texts;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

size_t HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A list not in any window, for appending, memory and sorting.
struct LooseList {
    CLVContainerView* container = nullptr;
    ColumnListView* list = nullptr;
    explicit LooseList(list_view_type type = B_SINGLE_SELECTION_LIST)
    {
        list = new ColumnListView(BRect(0, 0, 599, 399), &container, nullptr, B_FOLLOW_NONE,
                                  B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, type, true, true, true, true,
                                  B_FANCY_BORDER, be_plain_font);
        static const char* const kLabels[] = {"SID",  "Description", "Type", "Source",
                                              "Port", "Destination", "Port", "Date/Time"};
        static const float kWidths[] = {25, 150, 40, 90, 40, 90, 40, 120};
        for (int c = 0; c < kColumns; ++c)
            list->AddColumn(new CLVColumn(kLabels[c], kWidths[c], CLV_SORT_KEYABLE | CLV_TELL_ITEMS_WIDTH, 20));
        list->SetSortFunction(CLVEasyItem::CompareItems);
    }
    ~LooseList() { delete container; }
};

void FreeRows(std::vector<BenchRow*>& rows)
{
    for (BenchRow* row : rows)
        delete row;
    rows.clear();
}

struct Figure {
    const char* name;
    double value;
    double baseline;
    double goal;
    const char* unit;
};

void Print(const Figure& f)
{
    const double ratio = f.baseline > 0 ? f.value / f.baseline : f.value;
    const bool met = ratio <= f.goal;
    if (f.baseline > 0)
        printf("%-44s %12.3f %-3s %12.3f %-3s %7.3f %7.2f  %s\n", f.name, f.value, f.unit, f.baseline, f.unit, ratio,
               f.goal, met ? "met" : "NOT MET");
    else
        printf("%-44s %12.1f %-3s %16s %7.1f %7.0f  %s\n", f.name, f.value, f.unit, "-", ratio, f.goal,
               met ? "met" : "NOT MET");
}

} // namespace

int main(int argc, char** argv)
{
    size_t rows = 1000000;
    int repeat = 5;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
        else if (strcmp(argv[i], "--rows") == 0)
            rows = size_t(std::max(100L, atol(argv[i + 1])));
        else if (strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, atoi(argv[i + 1]));
    }
    mallopt(M_MMAP_THRESHOLD, 1 << 30); // keep big blocks on the heap so the heap count sees them
    const Texts texts = MakeTexts(rows);
    printf("column list, %zu rows of %d texts (%.1f bytes of text a row), median of %d\n", rows, kColumns,
           double(texts.bytes) / double(rows), repeat);
    printf("%-44s %16s %16s %7s %7s  %s\n", "figure", "value", "baseline", "ratio", "goal", "");

    auto wanted = [&](const char* figure) { return only.empty() || only == figure; };

    // Appending, and the memory it takes.
    std::vector<double> appendTimes, vectorTimes, memory;
    for (int r = 0; r < repeat && wanted("append"); ++r) {
        {
            const double start = Now();
            std::vector<std::string> strings;
            for (size_t i = 0; i < rows * kColumns; ++i)
                strings.emplace_back(texts.pointers[i]);
            vectorTimes.push_back(Now() - start);
        }
        LooseList loose;
        std::vector<BenchRow*> made;
        made.reserve(rows);
        const size_t before = HeapInUse();
        const double start = Now();
        for (size_t i = 0; i < rows; ++i) {
            auto* row = new BenchRow(texts.Row(i));
            loose.list->AddItem(row);
            made.push_back(row);
        }
        appendTimes.push_back(Now() - start);
        memory.push_back((double(HeapInUse() - before) - double(texts.bytes)) / double(rows));
        loose.list->MakeEmpty();
        FreeRows(made);
    }
    if (wanted("append")) {
        Print({"append rows (vs vector<string>)", Median(appendTimes) * 1e3, Median(vectorTimes) * 1e3, 2.0, "ms"});
        Print({"memory per row beyond its texts", Median(memory), 0, 160, "B"});
    }

    // Sorting, by the columns users sort most, each from the order rows came in.
    double worstSort = 0, worstList = 0, worstBaseline = 0;
    for (int column : {1, 3, 7}) {
        if (!wanted("sort"))
            break;
        std::vector<double> listTimes, baseTimes;
        LooseList loose;
        std::vector<BenchRow*> made;
        for (size_t i = 0; i < rows; ++i) {
            made.push_back(new BenchRow(texts.Row(i)));
            loose.list->AddItem(made.back());
        }
        for (int r = 0; r < repeat; ++r) {
            std::vector<std::string> strings;
            strings.reserve(rows);
            for (size_t i = 0; i < rows; ++i)
                strings.emplace_back(texts.Row(i)[column]);
            double start = Now();
            std::stable_sort(strings.begin(), strings.end(), [](const std::string& a, const std::string& b) {
                return CLVEasyItem::CompareTexts(a, b) < 0;
            });
            baseTimes.push_back(Now() - start);

            loose.list->MakeEmpty();
            for (BenchRow* row : made)
                loose.list->AddItem(row);
            start = Now();
            loose.list->SetSortKey(column);
            listTimes.push_back(Now() - start);
        }
        const double ratio = Median(listTimes) / Median(baseTimes);
        if (ratio > worstSort) {
            worstSort = ratio;
            worstList = Median(listTimes);
            worstBaseline = Median(baseTimes);
        }
        loose.list->MakeEmpty();
        FreeRows(made);
    }
    if (wanted("sort"))
        Print({"sort by a column, worst (vs stable_sort)", worstList * 1e3, worstBaseline * 1e3, 3.0, "ms"});

    // Select all and copy, against joining the same texts.
    if (wanted("copy")) {
        LooseList loose(B_MULTIPLE_SELECTION_LIST);
        std::vector<BenchRow*> made;
        for (size_t i = 0; i < rows; ++i) {
            made.push_back(new BenchRow(texts.Row(i)));
            loose.list->AddItem(made.back());
        }
        std::vector<double> copyTimes, joinTimes, selectTimes, walkTimes;
        size_t copied = 0, joined = 0;
        for (int r = 0; r < repeat; ++r) {
            double start = Now();
            std::string join;
            for (size_t i = 0; i < rows; ++i) {
                if (i > 0)
                    join.push_back('\n');
                for (int c = 0; c < kColumns; ++c) {
                    if (c > 0)
                        join.push_back('\t');
                    join.append(texts.Row(i)[c]);
                }
            }
            joinTimes.push_back(Now() - start);
            joined = join.size();

            loose.list->DeselectAll();
            start = Now();
            loose.list->SelectAll();
            selectTimes.push_back(Now() - start);
            const std::string text = loose.list->SelectionText();
            copyTimes.push_back(Now() - start);
            copied = text.size();

            start = Now();
            int64 sum = 0;
            for (int32 n = 0;; ++n) {
                const int32 index = loose.list->CurrentSelection(n);
                if (index < 0)
                    break;
                sum += index;
            }
            walkTimes.push_back(Now() - start);
            if (sum < 0)
                printf("?");
        }
        if (copied != joined)
            printf("(the copy has %zu bytes, the plain join %zu)\n", copied, joined);
        Print(
            {"select all + copy (vs joining the texts)", Median(copyTimes) * 1e3, Median(joinTimes) * 1e3, 2.0, "ms"});
        Print({"select all alone, ms", Median(selectTimes) * 1e3, 0, 50, "ms"});
        Print({"walk the selection by CurrentSelection(n), ms", Median(walkTimes) * 1e3, 0, 50, "ms"});
        loose.list->MakeEmpty();
        FreeRows(made);
    }

    // Saving as CSV, against plain buffered writes of the same texts.
    if (wanted("save")) {
        LooseList loose(B_MULTIPLE_SELECTION_LIST);
        std::vector<BenchRow*> made;
        for (size_t i = 0; i < rows; ++i) {
            made.push_back(new BenchRow(texts.Row(i)));
            loose.list->AddItem(made.back());
        }
        const char* tmp = getenv("TMPDIR");
        const std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
        const std::string listPath = folder + "/bench-save-" + std::to_string(getpid()) + ".csv";
        const std::string plainPath = folder + "/bench-plain-" + std::to_string(getpid()) + ".csv";
        std::vector<double> saveTimes, plainTimes;
        for (int r = 0; r < repeat; ++r) {
            double start = Now();
            if (FILE* f = fopen(plainPath.c_str(), "w")) {
                for (size_t i = 0; i < rows; ++i) {
                    for (int c = 0; c < kColumns; ++c) {
                        if (c > 0)
                            fputc(',', f);
                        fputs(texts.Row(i)[c], f);
                    }
                    fputc('\n', f);
                }
                fclose(f);
            }
            plainTimes.push_back(Now() - start);
            start = Now();
            const kit::RowFileResult result = kit::WriteRowFile(listPath, kit::FieldFormat::kCsv,
                                                                kit::ListTable(loose.list));
            saveTimes.push_back(Now() - start);
            if (!result.ok())
                printf("(saving failed: %s)\n", result.message.c_str());
        }
        unlink(listPath.c_str());
        unlink(plainPath.c_str());
        Print({"save all rows as CSV (vs fwrite of the texts)", Median(saveTimes) * 1e3, Median(plainTimes) * 1e3, 2.0,
               "ms"});
        loose.list->MakeEmpty();
        FreeRows(made);
    }

    // Frames: the list in a window, scrolled to spread-out places, with many
    // rows and with 100. The two windows take turns, so that a change of load on
    // the machine falls on both alike.
    if (wanted("frame")) {
        TestApp app("application/x-vnd.brisvane-bench");
        struct FrameList {
            BWindow* window = nullptr;
            ColumnListView* list = nullptr;
            std::vector<BenchRow*> made;
            float range = 0;
            void ScrollTo(float y)
            {
                RunLocked(window, [&] {
                    list->ScrollTo(0, y);
                    list->Invalidate();
                });
                WaitIdle(window);
            }
        };
        auto open = [&](size_t count, FrameList* f) {
            f->window = new BWindow(BRect(50, 50, 836, 657), "Bench", B_TITLED_WINDOW, B_NOT_RESIZABLE);
            CLVContainerView* container = nullptr;
            f->list = new ColumnListView(BRect(5, 5, 765, 580), &container, nullptr, B_FOLLOW_NONE,
                                         B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true,
                                         true, true, true, B_FANCY_BORDER, be_plain_font);
            static const float kWidths[] = {25, 150, 40, 90, 40, 90, 40, 120};
            for (int c = 0; c < kColumns; ++c)
                f->list->AddColumn(new CLVColumn("Column", kWidths[c], CLV_SORT_KEYABLE | CLV_TELL_ITEMS_WIDTH, 20));
            for (size_t i = 0; i < count; ++i) {
                f->made.push_back(new BenchRow(texts.Row(i)));
                f->list->AddItem(f->made.back());
            }
            f->window->AddChild(container);
            f->window->Show();
            WaitIdle(f->window);
            f->range = RunLocked(f->window,
                                 [&] { return std::max(0.0f, float(count) * 20 - (f->list->Bounds().Height() + 1)); });
        };
        FrameList small, big;
        open(100, &small);
        open(rows, &big);
        // Three places spread over each list, whose screens do not overlap even
        // with 100 rows (so both lists draw as many different texts), visited in
        // turn: after the first round their texts are laid out (the kit caches
        // layouts), so a frame costs what the list does to find and draw its
        // visible rows.
        const int places = 3, frames = 60;
        auto place = [&](FrameList& f, int p) { return floorf(f.range * float(p % places) / (places - 1)); };
        for (int p = 0; p < places; ++p) {
            small.ScrollTo(place(small, p));
            big.ScrollTo(place(big, p));
        }
        auto timeFrames = [&](FrameList& f, auto&& where) {
            const double start = Now();
            for (int i = 0; i < frames; ++i)
                f.ScrollTo(where(i));
            return (Now() - start) / frames;
        };
        std::vector<double> smallTimes, bigTimes;
        for (int r = 0; r < repeat; ++r) {
            smallTimes.push_back(timeFrames(small, [&](int i) { return place(small, i); }));
            bigTimes.push_back(timeFrames(big, [&](int i) { return place(big, i); }));
        }
        // Rows never shown before: their texts are laid out for the first time.
        std::mt19937 random(7);
        auto anywhere = [&](FrameList& f) {
            return [&f, &random](int) { return floorf(float(random() % 100000) / 100000 * f.range); };
        };
        const double smallFresh = timeFrames(small, anywhere(small));
        const double bigFresh = timeFrames(big, anywhere(big));
        for (FrameList* f : {&small, &big}) {
            f->window->PostMessage(B_QUIT_REQUESTED);
            WaitGone(f->window);
            FreeRows(f->made);
        }
        Print({"frame scrolled anywhere (vs 100 rows)", Median(bigTimes) * 1e3, Median(smallTimes) * 1e3, 1.2, "ms"});
        // For information: new rows each frame pay for laying out their texts,
        // which 100 rows, all laid out after the first frames, do not.
        printf("%-44s %12.3f ms %12.3f ms %7.3f     (no goal: text layout of rows never drawn before)\n",
               "frame on rows never drawn (vs 100 rows)", bigFresh * 1e3, smallFresh * 1e3, bigFresh / smallFresh);
    }
    return 0;
}
