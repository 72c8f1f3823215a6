// CLVEasyItem's cells: own copies of the texts in one block, set in any order,
// replaced, left empty, long, or taken from the row itself.
#include <CLVEasyItem.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(EasyItem, KeepsItsOwnCopies)
{
    CLVEasyItem row(0, false, false, 20.0f);
    char buffer[32];
    for (int c = 0; c < 8; ++c) {
        snprintf(buffer, sizeof buffer, "text %d", c);
        row.SetColumnContent(c, buffer, true, c == 3);
    }
    strcpy(buffer, "overwritten");
    EXPECT_EQ(row.CountColumnContents(), 8);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(std::string(row.GetColumnContentText(c)), "text " + std::to_string(c));
    EXPECT_TRUE(row.ColumnTruncates(0));
    EXPECT_TRUE(row.ColumnRightJustified(3));
    EXPECT_FALSE(row.ColumnRightJustified(2));
    EXPECT_STREQ(row.GetColumnContentText(8), ""); // never set
    EXPECT_STREQ(row.GetColumnContentText(-1), "");
}

TEST(EasyItem, CellsInAnyOrderReplacedOrEmpty)
{
    struct Step {
        int32 column;
        const char* text;
    };
    const Step steps[] = {
        {2, "two"},  // a gap before it: cells 0 and 1 stay empty
        {0, "zero"}, // fills the gap
        {2, "TWO, longer"},
        {1, nullptr}, // null is empty
        {4, ""},
        {0, "0"},
    };
    CLVEasyItem row;
    for (const Step& step : steps)
        row.SetColumnContent(step.column, step.text);
    const char* expected[] = {"0", "", "TWO, longer", "", ""};
    EXPECT_EQ(row.CountColumnContents(), 5);
    for (int c = 0; c < 5; ++c)
        EXPECT_STREQ(row.GetColumnContentText(c), expected[c]) << "column " << c;
}

TEST(EasyItem, LongTextsAndTextsOfTheRowItself)
{
    CLVEasyItem row;
    const std::string huge(70000, 'x'); // longer than a short length can say
    row.SetColumnContent(0, "short");
    row.SetColumnContent(1, huge.c_str());
    row.SetColumnContent(2, "after");
    EXPECT_EQ(row.ColumnText(1).size(), huge.size());
    EXPECT_STREQ(row.GetColumnContentText(2), "after");
    // Copying a cell into another of the same row while the block grows.
    for (int c = 3; c < 40; ++c)
        row.SetColumnContent(c, row.GetColumnContentText(c - 3));
    EXPECT_EQ(row.ColumnText(39), "short");
    EXPECT_EQ(row.ColumnText(37).size(), huge.size());
    row.SetColumnContent(0, row.GetColumnContentText(2)); // replacing from itself
    EXPECT_STREQ(row.GetColumnContentText(0), "after");
}

} // namespace

namespace {

// Rows come from shared chunks: rows filled in turns (so that no block can grow in
// place), made on one thread and deleted on another, keep their own texts.
TEST(EasyItem, RowsFilledInTurnsAndDeletedElsewhereKeepTheirTexts)
{
    std::vector<CLVEasyItem*> rows;
    std::thread maker([&] {
        for (int r = 0; r < 20000; ++r)
            rows.push_back(new CLVEasyItem(0, false, false, 20.0f));
        for (int c = 0; c < 8; ++c)
            for (size_t r = 0; r < rows.size(); ++r)
                rows[r]->SetColumnContent(c, (std::to_string(r) + ":" + std::to_string(c)).c_str());
    });
    maker.join();
    for (size_t r = 0; r < rows.size(); r += 997)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(rows[r]->ColumnText(c), std::to_string(r) + ":" + std::to_string(c));
    // Every other row goes first; the rest still read right.
    for (size_t r = 0; r < rows.size(); r += 2)
        delete rows[r];
    for (size_t r = 1; r < rows.size(); r += 2) {
        EXPECT_EQ(rows[r]->ColumnText(7), std::to_string(r) + ":7");
        delete rows[r];
    }
}

} // namespace
