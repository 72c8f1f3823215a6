#include "ControlsFixture.h"

#include <TextControl.h>

using namespace controls_test;

namespace {

// Counts the keys that reach the control view itself.
class ProbeTextControl : public BTextControl {
public:
    using BTextControl::BTextControl;
    void KeyDown(const char* bytes, int32 numBytes) override
    {
        keys.emplace_back(bytes, size_t(numBytes));
        BTextControl::KeyDown(bytes, numBytes);
    }
    void Draw(BRect update) override
    {
        if (IsFocusChanging())
            focusDraws.push_back(TextView()->IsFocus());
        BTextControl::Draw(update);
    }
    std::vector<std::string> keys;
    std::vector<bool> focusDraws;
};

class TextControlTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        Build([&] {
            rows = new ProbeTextControl(BRect(10, 10, 200, 29), "rows", "Last", "100", new BMessage(kFired));
            rows->SetDivider(35);
            panel->AddChild(rows);
            server = new ProbeTextControl(BRect(10, 40, 200, 59), "server", "Server", "", new BMessage(kOther));
            panel->AddChild(server);
        });
    }
    // A point in the field right of its text. Each call answers another point, so that
    // two clicks in a row are never taken for a double click.
    BPoint Field(BTextControl* c)
    {
        BRect r = Locked([&] { return c->TextView()->ConvertToWindow(c->TextView()->Bounds()); });
        fShift = (fShift + 7) % 28;
        return BPoint(r.right - 5 - fShift, (r.top + r.bottom) / 2);
    }
    int fShift = 0;
    std::string Text(BTextControl* c)
    {
        return Locked([&] { return std::string(c->Text()); });
    }
    ProbeTextControl* rows = nullptr;
    ProbeTextControl* server = nullptr;
};

TEST_F(TextControlTest, EnterInvokesWithTheTypedText)
{
    Click(window, Field(rows));
    Key(window, B_BACKSPACE);
    TypeText(window, "5");
    Key(window, B_ENTER);
    Idle();
    EXPECT_EQ(Text(rows), "105");
    ASSERT_EQ(Count(kFired), 1u);
    void* source = nullptr;
    window->Messages()[0].FindPointer("source", &source);
    EXPECT_EQ(source, rows);
    // Keys typed into the field never reach the control view.
    EXPECT_TRUE(Locked([&] { return rows->keys.empty(); }));

    // Leaving right after Enter is no further change.
    Click(window, Field(server));
    Idle();
    EXPECT_EQ(Count(kFired), 1u);
}

TEST_F(TextControlTest, LeavingInvokesOnlyAfterAChange)
{
    Click(window, Field(rows));
    Click(window, Field(server));
    Idle();
    EXPECT_EQ(Count(kFired), 0u) << "no change, no invocation";

    Click(window, Field(rows));
    TypeText(window, "0");
    Key(window, B_TAB); // the focus moves on to the next field
    Idle();
    EXPECT_EQ(Count(kFired), 1u);
    EXPECT_EQ(Text(rows), "1000");
    EXPECT_TRUE(Locked([&] { return server->TextView()->IsFocus(); }));

    // Typing and taking it back is no change either.
    Click(window, Field(rows));
    TypeText(window, "9");
    Key(window, B_BACKSPACE);
    Click(window, Field(server));
    Idle();
    EXPECT_EQ(Count(kFired), 1u);
    // A text set by the program is not the user's change.
    Locked([&] { rows->SetText("42"); });
    Click(window, Field(rows));
    Click(window, Field(server));
    Idle();
    EXPECT_EQ(Count(kFired), 1u);
}

TEST_F(TextControlTest, KeysDeliveredToTheControlViewReachItsKeyDown)
{
    // MakeFocus of the control hands the focus to its field, which gets the typing.
    Locked([&] { rows->MakeFocus(true); });
    EXPECT_TRUE(Locked([&] { return rows->TextView()->IsFocus(); }));
    TypeText(window, "7");
    Key(window, B_ENTER);
    Idle();
    EXPECT_EQ(Text(rows), "7") << "arriving in the field selects its text";
    EXPECT_TRUE(Locked([&] { return rows->keys.empty(); }));
    // A key handed to the control view itself is its own.
    Locked([&] { rows->KeyDown("\n", 1); });
    EXPECT_EQ(Locked([&] { return rows->keys; }), std::vector<std::string>{"\n"});
}

TEST_F(TextControlTest, FocusOfTheFieldRedrawsTheControl)
{
    Locked([&] { rows->focusDraws.clear(); });
    Click(window, Field(rows));
    Idle();
    Click(window, Field(server));
    Idle();
    EXPECT_EQ(Locked([&] { return rows->focusDraws; }), (std::vector<bool>{true, false}));
    // The focused field is framed in blue.
    BRect field = Locked([&] { return server->ConvertToWindow(server->FieldFrame()); });
    EXPECT_EQ(Pixel(window, int(field.left) + 1, int(field.top) + 5), make_color(0, 0, 229));
}

TEST_F(TextControlTest, DividerAndAlignment)
{
    Locked([&] { rows->SetDivider(80); });
    EXPECT_FLOAT_EQ(Locked([&] { return rows->Divider(); }), 80);
    EXPECT_FLOAT_EQ(Locked([&] { return rows->TextView()->Frame().left; }), 82);
    Locked([&] {
        alignment label, text;
        rows->GetAlignment(&label, &text);
        rows->SetAlignment(B_ALIGN_RIGHT, text);
        rows->GetAlignment(&label, &text);
        rows->SetAlignment(label, B_ALIGN_CENTER);
    });
    auto [label, text] = Locked([&] {
        alignment l, t;
        rows->GetAlignment(&l, &t);
        return std::pair(l, t);
    });
    EXPECT_EQ(label, B_ALIGN_RIGHT);
    EXPECT_EQ(text, B_ALIGN_CENTER);
    Idle();
    // The label now ends just left of the divider.
    int lastDark = -1;
    BRect r = InWindow(rows);
    for (int x = int(r.left); x < int(r.left) + 80; x++)
        for (int y = int(r.top); y <= int(r.bottom); y++)
            if (IsDark(Pixel(window, x, y)))
                lastDark = x;
    EXPECT_GT(lastDark, int(r.left) + 60);
}

TEST_F(TextControlTest, TabAndShiftTabPassNavigableControls)
{
    // As the program's layout does: the controls themselves are navigable too.
    Locked([&] {
        rows->SetFlags(rows->Flags() | B_NAVIGABLE);
        server->SetFlags(server->Flags() | B_NAVIGABLE);
        rows->MakeFocus(true);
    });
    Key(window, B_TAB);
    Idle();
    EXPECT_TRUE(Locked([&] { return server->TextView()->IsFocus(); }));
    Key(window, B_TAB, B_SHIFT_KEY);
    Idle();
    EXPECT_TRUE(Locked([&] { return rows->TextView()->IsFocus(); })) << "back past the server control";
    Key(window, B_TAB, B_SHIFT_KEY);
    Idle();
    EXPECT_TRUE(Locked([&] { return server->TextView()->IsFocus(); })) << "round to the last field";
}

TEST_F(TextControlTest, HiddenField)
{
    Locked([&] {
        server->TextView()->HideTyping(true);
        server->SetText("pw");
    });
    Click(window, Field(server));
    TypeText(window, "d");
    Idle();
    EXPECT_EQ(Text(server), "pwd");
}

} // namespace
