// Sorting of the column list: the natural text order of CLVEasyItem and the
// list's stable, reversible sort by a column, with the selection kept on its row.
#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

struct OrderCase {
    const char* what;
    const char* less;
    const char* more;
};

// Each pair must compare less one way and more the other.
const OrderCase kOrder[] = {
    {"case is ignored, letters still order", "apple", "Banana"},
    {"digit runs by value", "7", "12"},
    {"digit runs by value, three digits", "12", "100"},
    {"port 80 before 443", "80", "443"},
    {"numbers inside text", "item 9", "item 10"},
    {"dotted quad, last part", "10.0.0.2", "10.0.0.10"},
    {"dotted quad, middle part", "10.2.0.1", "10.10.0.1"},
    {"dotted quad, first part", "9.255.255.255", "10.0.0.0"},
    {"time stamps by day", "2026-12-09 10:00:00", "2026-12-10 09:00:00"},
    {"time stamps by hour", "2026-12-10 09:59:59", "2026-12-10 10:00:00"},
    {"fraction of a second is a decimal", "2026-12-10 10:00:00.25", "2026-12-10 10:00:00.5"},
    {"whole second before its fractions", "2026-12-10 10:00:00", "2026-12-10 10:00:00.1"},
    {"empty cell first", "", "0"},
    {"prefix before longer text", "TCP", "TCP scan"},
    {"long digit runs do not overflow", "99999999999999999999998", "99999999999999999999999"},
};

TEST(NaturalOrder, PairsCompareBothWays)
{
    for (const OrderCase& c : kOrder) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Sign(CLVEasyItem::CompareTexts(c.less, c.more)), -1) << c.less << " < " << c.more;
        EXPECT_EQ(Sign(CLVEasyItem::CompareTexts(c.more, c.less)), 1) << c.more << " > " << c.less;
    }
}

TEST(NaturalOrder, EqualTexts)
{
    const std::pair<const char*, const char*> equal[] = {
        {"", ""},
        {"ICMP", "icmp"},
        {"007", "7"},
        {"10:00:00.50", "10:00:00.5"},
    };
    for (const auto& [a, b] : equal)
        EXPECT_EQ(CLVEasyItem::CompareTexts(a, b), 0) << a << " == " << b;
}

int KeyOrder(std::string_view a, std::string_view b)
{
    std::string ka, kb;
    CLVEasyItem::AppendSortKey(a, &ka);
    CLVEasyItem::AppendSortKey(b, &kb);
    return Sign(ka.compare(kb));
}

// Long lists sort by byte keys: their order must be the text order, always.
TEST(NaturalOrder, SortKeysAgreeWithTheComparison)
{
    for (const OrderCase& c : kOrder) {
        EXPECT_EQ(KeyOrder(c.less, c.more), -1) << c.what;
        EXPECT_EQ(KeyOrder(c.more, c.less), 1) << c.what;
    }
    // Random texts made of the pieces that matter: digits, zeros, dots, colons, letters of both cases.
    const char alphabet[] = "0012789..::aAbZ -";
    std::mt19937 random(2024);
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) {
        std::string text;
        for (int n = int(random() % 12); n > 0; --n)
            text += alphabet[random() % (sizeof alphabet - 1)];
        texts.push_back(text);
    }
    texts.push_back(std::string(300, '7'));
    texts.push_back(std::string(299, '7') + "8");
    for (const std::string& a : texts)
        for (const std::string& b : texts)
            ASSERT_EQ(KeyOrder(a, b), Sign(CLVEasyItem::CompareTexts(a, b))) << '"' << a << "\" vs \"" << b << '"';
}

// A list with `texts` as column 0 (and their index as column 1), not in a window.
struct SortFixture : ::testing::Test {
    CLVContainerView* container = nullptr;
    ColumnListView* list = nullptr;
    std::vector<std::unique_ptr<CLVEasyItem>> rows;

    void Build(const std::vector<const char*>& texts)
    {
        list = new ColumnListView(BRect(0, 0, 199, 99), &container, nullptr, B_FOLLOW_NONE,
                                  B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, true, true,
                                  true, B_FANCY_BORDER, be_plain_font);
        list->AddColumn(new CLVColumn("Text", 100, CLV_SORT_KEYABLE | CLV_TELL_ITEMS_WIDTH, 20));
        list->AddColumn(new CLVColumn("Order", 50, CLV_SORT_KEYABLE, 20));
        list->SetSortFunction(CLVEasyItem::CompareItems);
        for (const char* text : texts)
            Add(text);
    }
    CLVEasyItem* Add(const char* text)
    {
        auto row = std::make_unique<CLVEasyItem>(0, false, false, 20.0f);
        row->SetColumnContent(0, text);
        row->SetColumnContent(1, std::to_string(rows.size()).c_str());
        EXPECT_TRUE(list->AddItem(row.get()));
        rows.push_back(std::move(row));
        return rows.back().get();
    }
    // Column `c` of every row, top to bottom.
    std::vector<std::string> Column(int32 c) const
    {
        std::vector<std::string> out;
        for (int32 i = 0; i < list->CountItems(); ++i)
            out.emplace_back(static_cast<CLVEasyItem*>(list->ItemAt(i))->GetColumnContentText(c));
        return out;
    }
    void TearDown() override
    {
        delete container; // deletes the list; the rows are ours
    }
};

using Texts = std::vector<std::string>;

TEST_F(SortFixture, SortsStablyAndReverses)
{
    Build({"b", "10", "A", "", "9", "a", "B", ""});
    list->SetSortKey(0);
    EXPECT_EQ(Column(0), (Texts{"", "", "9", "10", "A", "a", "b", "B"}));
    // Ties keep the order in which they were added.
    EXPECT_EQ(Column(1), (Texts{"3", "7", "4", "1", "2", "5", "0", "6"}));

    list->ToggleSortKey(0); // the second click reverses
    EXPECT_TRUE(list->SortDescending());
    EXPECT_EQ(Column(0), (Texts{"b", "B", "A", "a", "10", "9", "", ""}));
    EXPECT_EQ(Column(1), (Texts{"0", "6", "2", "5", "1", "4", "3", "7"}));

    list->ToggleSortKey(1); // another column starts ascending
    EXPECT_EQ(list->SortKey(), 1);
    EXPECT_FALSE(list->SortDescending());
    EXPECT_EQ(Column(1), (Texts{"0", "1", "2", "3", "4", "5", "6", "7"}));
}

TEST_F(SortFixture, AddItemAfterSortAppends)
{
    Build({"c", "a", "b"});
    list->SetSortKey(0);
    Add("0");
    Add("z");
    Add("aa");
    EXPECT_EQ(Column(0), (Texts{"a", "b", "c", "0", "z", "aa"}));
}

TEST_F(SortFixture, SelectionStaysOnItsRow)
{
    Build({"d", "c", "b", "a"});
    CLVEasyItem* selected = rows[1].get(); // "c"
    list->Select(1);
    list->SetSortKey(0);
    EXPECT_EQ(list->CurrentSelection(), 2);
    EXPECT_EQ(list->ItemAt(list->CurrentSelection()), selected);
    EXPECT_EQ(list->CurrentSelection(1), -1);
    list->ToggleSortKey(0);
    EXPECT_EQ(list->ItemAt(list->CurrentSelection()), selected);
}

// The list sorts text rows by ranks and a counting sort; the order must be that
// of a stable sort with CLVEasyItem::CompareItems, click after click, also after
// rows and texts change between clicks. `text` makes the cells' texts.
struct RankedSortFixture : SortFixture {
    void ClickAndCompare(const std::function<std::string(std::mt19937&)>& text, std::mt19937& random, int rowCount)
    {
        Build({});
        list->AddColumn(new CLVColumn("More", 50, CLV_SORT_KEYABLE, 20));
        auto fill = [&](CLVEasyItem* row) {
            row->SetColumnContent(0, text(random).c_str());
            if (random() % 8 != 0) // some rows leave column 2 unset
                row->SetColumnContent(2, text(random).c_str());
        };
        for (int i = 0; i < rowCount; ++i)
            fill(Add(""));

        std::vector<BListItem*> expected(list->Items(), list->Items() + list->CountItems());
        auto check = [&](const char* what) {
            std::vector<BListItem*> shown(list->Items(), list->Items() + list->CountItems());
            ASSERT_EQ(shown, expected) << what << ", key " << list->SortKey()
                                       << (list->SortDescending() ? " down" : " up");
        };
        for (int click = 0; click < 60; ++click) {
            switch (random() % 6) {
            case 0: { // a text changes
                auto* row = rows[random() % rows.size()].get();
                row->SetColumnContent(random() % 2 == 0 ? 0 : 2, text(random).c_str());
                break;
            }
            case 1: { // a row is added at the end
                CLVEasyItem* row = Add("");
                fill(row);
                expected.push_back(row);
                break;
            }
            case 2: { // a row is removed
                const int32 index = int32(random() % uint32(list->CountItems()));
                expected.erase(expected.begin() + index);
                list->RemoveItem(index);
                break;
            }
            default: break;
            }
            const int32 key = int32(random() % 3);
            list->ToggleSortKey(key);
            const bool descending = list->SortDescending();
            std::stable_sort(expected.begin(), expected.end(), [&](BListItem* a, BListItem* b) {
                const int r = CLVEasyItem::CompareItems(static_cast<CLVListItem*>(a), static_cast<CLVListItem*>(b),
                                                        key);
                return descending ? r > 0 : r < 0;
            });
            check("after a click");
            if (HasFatalFailure())
                return;
        }
    }
};

TEST_F(RankedSortFixture, RankedSortMatchesTheStableComparisonSort)
{
    // Few distinct texts with case and leading-zero twins, empty cells, numbers, times.
    const char* pieces[] = {"",   "",    "a",  "A",        "b",         "TCP",        "tcp",         "udp",
                            "7",  "07",  "10", "10.0.0.2", "10.0.0.10", "12:00:00.5", "12:00:00.50", "12:00:01",
                            "x9", "x10", "-",  " "};
    std::mt19937 random(7);
    ClickAndCompare(
        [&](std::mt19937& r) {
            std::string t = pieces[r() % std::size(pieces)];
            if (r() % 4 == 0)
                t += pieces[r() % std::size(pieces)];
            return t;
        },
        random, 3000);
}

// Columns whose texts are nearly all distinct (time stamps, addresses) are
// ranked row by row; twins that compare equal, texts whose keys share more than
// the bytes an entry holds, and rows that arrive in order must still sort as
// the comparison does.
TEST_F(RankedSortFixture, RankedSortOfNearlyDistinctTextsMatchesTheStableComparisonSort)
{
    struct Maker {
        const char* what;
        std::function<std::string(std::mt19937&)> text;
    };
    uint32 clock = 40000000; // falls: rows made in turn come newest first
    const std::string longPrefix = "WEB-MISC very long signature name shared by many rows, number ";
    const Maker makers[] = {
        {"time stamps with fractions and twins",
         [](std::mt19937& r) {
             const uint32 s = r() % 2000000;
             char buffer[64];
             snprintf(buffer, sizeof buffer, "2026-11-%02u %02u:%02u:%02u", s / 86400 + 1, s / 3600 % 24, s / 60 % 60,
                      s % 60);
             std::string t = buffer;
             switch (r() % 8) {
             case 0: t += ".5"; break;
             case 1: t += ".50"; break;
             case 2: t += "." + std::to_string(r() % 1000); break;
             case 3: t = r() % 2 == 0 ? "" : "2026-11-01 00:00:00"; break;
             default: break;
             }
             return t;
         }},
        {"time stamps newest first, some repeated",
         [&clock](std::mt19937& r) {
             clock -= r() % 4 == 0 ? 0 : 1 + r() % 2;
             char buffer[64];
             snprintf(buffer, sizeof buffer, "2026-11-%02u %02u:%02u:%02u", clock / 86400 % 28 + 1, clock / 3600 % 24,
                      clock / 60 % 60, clock % 60);
             return std::string(buffer);
         }},
        {"addresses and numbers with leading zeros and case twins",
         [](std::mt19937& r) {
             std::string t = std::to_string(r() % 256) + "." + std::to_string(r() % 256) + "." +
                             (r() % 3 == 0 ? "0" : "") + std::to_string(r() % 256) + "." + std::to_string(r() % 256);
             if (r() % 5 == 0)
                 t = (r() % 2 == 0 ? "Host-" : "host-") + std::to_string(r() % 5000);
             return t;
         }},
        {"long texts alike beyond the held bytes",
         [&longPrefix](std::mt19937& r) {
             std::string t = longPrefix + std::to_string(r() % 100000);
             if (r() % 3 == 0)
                 t += (r() % 2 == 0 ? " tail" : " TAIL");
             if (r() % 20 == 0)
                 t = longPrefix.substr(0, r() % longPrefix.size());
             return t;
         }},
    };
    std::mt19937 random(11);
    for (const Maker& maker : makers) {
        SCOPED_TRACE(maker.what);
        rows.clear();
        ClickAndCompare(maker.text, random, 3000);
        delete container;
        container = nullptr;
        if (HasFatalFailure())
            return;
    }
}

// A caller's own comparison is used as given, also stably.
int ByLength(const CLVListItem* a, const CLVListItem* b, int32 key)
{
    auto la = static_cast<const CLVEasyItem*>(a)->ColumnText(key).size();
    auto lb = static_cast<const CLVEasyItem*>(b)->ColumnText(key).size();
    return (la > lb) - (la < lb);
}

TEST_F(SortFixture, CustomSortFunction)
{
    Build({"ccc", "a", "bb", "d"});
    list->SetSortFunction(ByLength);
    list->SetSortKey(0);
    EXPECT_EQ(Column(0), (Texts{"a", "d", "bb", "ccc"}));
    list->SetSortFunction(nullptr); // no function: a header click does not sort
    list->SetSortKey(0, true);
    EXPECT_EQ(Column(0), (Texts{"a", "d", "bb", "ccc"}));
}

} // namespace
