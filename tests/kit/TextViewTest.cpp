/*
 * Checks BTextView by sending keys, typed text, mouse and wheel events to a window and comparing
 * the resulting text, selection, clipboard contents, scroll position and pixels. A shared fixture
 * builds two one-line views for most tests, and the scrolling and wrapping tests add a multi-line
 * view of their own. State is prepared and read in lambdas run through Locked, while input is sent
 * between them, and Idle comes before the results of that input are read. Offsets are bytes, not
 * characters, so the expected values depend on UTF-8 lengths. The last test needs no view: it
 * checks the character-stepping functions on plain strings.
 */
#include "ControlsFixture.h"

#include <Clipboard.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <TextView.h>

#include "textview/Utf8.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace controls_test;

namespace {

// Both views have the same size and text rectangle and differ only in position, 30 pixels apart.
// The placeholder test compares them pixel by pixel, so a change to one rectangle must be made to
// the other.
class TextViewTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        Build([&] {
            view = new BTextView(BRect(10, 10, 389, 29), "line", BRect(2, 2, 377, 17), B_FOLLOW_NONE,
                                 B_WILL_DRAW | B_NAVIGABLE);
            // Without wrapping, long text stays on one line and the view has to scroll sideways.
            // The tests that read Bounds().left after typing or Home depend on this.
            view->SetWordWrap(false);
            panel->AddChild(view);
            other = new BTextView(BRect(10, 40, 389, 59), "other", BRect(2, 2, 377, 17), B_FOLLOW_NONE,
                                  B_WILL_DRAW | B_NAVIGABLE);
            other->SetWordWrap(false);
            panel->AddChild(other);
        });
    }
    std::string Text()
    {
        // The text is copied into a string inside the lambda, so the caller keeps a snapshot and
        // not a pointer into a view that later input changes.
        return Locked([&] { return std::string(view->Text()); });
    }
    // Returns byte offsets, start first. Equal values mean a plain caret with nothing selected.
    std::pair<int32, int32> Selection()
    {
        return Locked([&] {
            int32 s, e;
            view->GetSelection(&s, &e);
            return std::pair(s, e);
        });
    }
    // The point of an offset in window coordinates, in the middle of the line.
    BPoint At(BTextView* v, int32 offset)
    {
        // The conversion includes the view's current scroll position, so a point is good only
        // until the view scrolls. Ask for it again after input that may move the text.
        return Locked([&] {
            float h;
            BPoint p = v->PointAt(offset, &h);
            return v->ConvertToWindow(BPoint(p.x, p.y + h / 2));
        });
    }
    BTextView* view = nullptr;
    BTextView* other = nullptr;
};

// One step of input: typed text, or a key with modifiers.
struct Input {
    // A non-null pointer selects text input. With null, the key and its modifiers are used
    // instead.
    const char* typed;
    char key;
    uint32 modifiers;
};
constexpr Input Type(const char* text) { return {text, 0, 0}; }
constexpr Input Press(char key, uint32 modifiers = 0) { return {nullptr, key, modifiers}; }
// Both modifier bits are sent together for shortcuts such as select all, copy, cut and paste.
constexpr uint32 kCtrl = B_COMMAND_KEY | B_CONTROL_KEY;

TEST_F(TextViewTest, EditingSequences)
{
    // One row sets a text and a caret, plays the input and compares the end state. Caret and
    // selection count bytes: "Grüße" has five characters, but ü and ß take two bytes each, so the
    // caret ends at 7.
    struct Case {
        const char* name;
        // Some literals are split in two because a hex escape swallows every hex digit after it:
        // "\x80" directly followed by "b" would be read as one escape that is too large for a
        // char.
        const char* start;
        // Must lie on a character start. In "naïve" the ï fills bytes 2 and 3, so caret 4 stands
        // just behind it, and Backspace removes both bytes and leaves the caret at 2.
        int32 caret;
        // Steps build on each other. In the cut row, the caret starts at 1 and two Shift-Rights
        // select bytes 1 to 3, "bc". Cutting leaves "adef", End goes to 4, and pasting two bytes
        // puts the caret at 6.
        std::vector<Input> input;
        const char* text;
        // In the cut-off row, the two trailing bytes do not form a character, so Left moves from 4
        // to 3, between them. The typed "x" lands there and the caret ends at 4.
        int32 selStart, selEnd;
        const char* clipboard; // null: not looked at
    } cases[] = {
        {"typing", "", 0, {Type("abc")}, "abc", 3, 3, nullptr},
        {"typing UTF-8", "", 0, {Type("Grüße")}, "Grüße", 7, 7, nullptr},
        {"backspace across a two-byte character", "naïve", 4, {Press(B_BACKSPACE)}, "nave", 2, 2, nullptr},
        {"backspace across a four-byte character",
         "a\xF0\x9F\x98\x80"
         "b",
         5,
         {Press(B_BACKSPACE)},
         "ab",
         1,
         1,
         nullptr},
        {"delete a three-byte character",
         "\xE2\x82\xAC"
         "uro",
         0,
         {Press(B_DELETE)},
         "uro",
         0,
         0,
         nullptr},
        {"backspace at the start", "abc", 0, {Press(B_BACKSPACE)}, "abc", 0, 0, nullptr},
        {"delete at the end", "abc", 3, {Press(B_DELETE)}, "abc", 3, 3, nullptr},
        {"arrows step whole characters",
         "a\xE2\x82\xAC"
         "b",
         5,
         {Press(B_LEFT_ARROW), Press(B_LEFT_ARROW), Type("x")},
         "ax\xE2\x82\xAC"
         "b",
         2,
         2,
         nullptr},
        {"shift extends, typing replaces",
         "hello",
         5,
         {Press(B_LEFT_ARROW, B_SHIFT_KEY), Press(B_LEFT_ARROW, B_SHIFT_KEY), Type("p")},
         "help",
         4,
         4,
         nullptr},
        {"left collapses a selection",
         "hello",
         5,
         {Press(B_HOME, B_SHIFT_KEY), Press(B_LEFT_ARROW)},
         "hello",
         0,
         0,
         nullptr},
        {"home and end", "hello", 2, {Press(B_END), Type("!"), Press(B_HOME), Type("<")}, "<hello!", 1, 1, nullptr},
        {"shift end selects to the end", "hello", 2, {Press(B_END, B_SHIFT_KEY)}, "hello", 2, 5, nullptr},
        {"ctrl-a then typing", "hello", 2, {Press('a', kCtrl), Type("z")}, "z", 1, 1, nullptr},
        {"copy and paste",
         "abc",
         0,
         {Press('a', kCtrl), Press('c', kCtrl), Press(B_END), Press('v', kCtrl)},
         "abcabc",
         6,
         6,
         "abc"},
        {"cut and paste",
         "abcdef",
         1,
         {Press(B_RIGHT_ARROW, B_SHIFT_KEY), Press(B_RIGHT_ARROW, B_SHIFT_KEY), Press('x', kCtrl), Press(B_END),
          Press('v', kCtrl)},
         "adefbc",
         6,
         6,
         "bc"},
        {"invalid bytes are characters of their own",
         "a\xFF"
         "b",
         0,
         {Press(B_RIGHT_ARROW), Press(B_RIGHT_ARROW), Press(B_BACKSPACE)},
         "ab",
         1,
         1,
         nullptr},
        {"a cut-off sequence is kept", "ab\xE2\x82", 4, {Press(B_LEFT_ARROW), Type("x")}, "ab\xE2x\x82", 4, 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from the same clipboard text, so what an earlier copy or cut left
        // behind cannot satisfy a later row.
        be_clipboard->SetText("unchanged");
        Locked([&] {
            // The text is set before the caret, because the caret offset refers to the new text.
            // Focus is needed because the keys are sent to the window, not to the view.
            view->SetText(c.start);
            view->MakeFocus(true);
            view->Select(c.caret, c.caret);
        });
        for (const Input& in : c.input) {
            if (in.typed) {
                TypeText(window, in.typed);
            } else {
                // The key byte is followed by a zero so that it can be passed as a C string.
                char bytes[2] = {in.key, 0};
                Key(window, bytes, in.modifiers);
            }
        }
        // The checks wait until the whole sequence has been handled, so a row describes only the
        // end state and not the steps between.
        Idle();
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(Selection(), std::pair(c.selStart, c.selEnd));
        if (c.clipboard) {
            EXPECT_EQ(be_clipboard->Text(), c.clipboard);
        }
    }
}

TEST_F(TextViewTest, CaretBlinksOnPulse)
{
    EXPECT_GT(Locked([&] { return window->PulseRate(); }), 0) << "the text view gives its window a pulse";
    Locked([&] {
        // Two spaces leave the column at offset 2 free of glyphs, so a dark pixel there can come
        // only from the caret.
        view->SetText("a  b");
        view->MakeFocus(true);
        view->Select(2, 2);
    });
    Idle();
    // The caret column between the two spaces.
    BPoint caret = At(view, 2);
    // PointAt can return a fraction, while Pixel is asked for a whole column. Rounding down picks
    // the column that holds the caret's left edge.
    int x = int(std::floor(caret.x));
    EXPECT_TRUE(Locked([&] { return view->IsCaretVisible(); }));
    EXPECT_TRUE(IsDark(Pixel(window, x, int(caret.y))));
    // Calling Pulse directly toggles the caret without waiting for the window's timer.
    Locked([&] { view->Pulse(); });
    Idle();
    EXPECT_FALSE(Locked([&] { return view->IsCaretVisible(); }));
    // Comparing with the exact background colour shows that the caret was erased from the screen,
    // not just marked as invisible.
    EXPECT_EQ(Pixel(window, x, int(caret.y)), make_color(255, 255, 255));
    // Typing shows it again at once.
    TypeText(window, "x");
    Idle();
    EXPECT_TRUE(Locked([&] { return view->IsCaretVisible(); }));
}

// Covers edits made by calls instead of keys, where an offset may fall inside a character. In
// "héllo" the é fills bytes 1 and 2, so inserting at 2 moves back to 1. Afterwards the é fills
// bytes 2 and 3, so both ends of Select(2, 3) settle on 2.
TEST_F(TextViewTest, ProgramEditsKeepCharactersWhole)
{
    Locked([&] {
        view->SetText("h\xC3\xA9llo");
        view->Insert(2, "X", 1); // inside the é: goes before it
        view->Select(2, 3);      // inside it again: the ends move to its start
    });
    EXPECT_EQ(Text(), "hX\xC3\xA9llo");
    EXPECT_EQ(Selection(), std::pair(2, 2));
    Locked([&] {
        // Removing "hX" leaves "éllo" with the caret at 0, so the Insert without an offset puts
        // "<" in front. The length is then 1 + 2 + 3 = 6 bytes.
        view->Delete(0, 2);
        view->Insert("<", 1);
    });
    EXPECT_EQ(Text(), "<\xC3\xA9llo");
    EXPECT_EQ(Locked([&] { return view->TextLength(); }), 6);
    // A range that ends inside a character takes the whole character.
    Locked([&] { view->Delete(0, 2); });
    // The é now fills bytes 1 and 2, so the end at 2 fell inside it and was moved on to 3. Three
    // bytes went, although the call named two.
    EXPECT_EQ(Text(), "llo");
    // What does not fit the byte limit is cut between characters.
    Locked([&] {
        view->SetText("");
        // The inserted text has two ASCII bytes and one three-byte character, five in all. With a
        // limit of four, the last character is dropped whole instead of leaving two of its bytes.
        view->SetMaxBytes(4);
        view->Insert(0, "ab\xE2\x82\xAC", 5);
    });
    EXPECT_EQ(Text(), "ab");
    Locked([&] {
        // The limit is raised first, so that the next result depends on the NUL alone. The
        // explicit length of 3 does not carry the text past it.
        view->SetMaxBytes(100);
        view->SetText("a\0b", 3);
    });
    EXPECT_EQ(Text(), "a") << "the text ends at a NUL byte";
    Locked([&] { view->SetText(nullptr); });
    EXPECT_EQ(Text(), "");
}

TEST_F(TextViewTest, MouseSelectsByDragAndWordByDoubleClick)
{
    Locked([&] { view->SetText("hello wide world"); });
    // The pointer is moved to the start before the button goes down, and to the end before it is
    // released, as in a real drag.
    MouseMove(window, At(view, 1));
    MouseDown(window, At(view, 1));
    MouseMove(window, At(view, 4));
    MouseUp(window, At(view, 4));
    Idle();
    EXPECT_EQ(Selection(), std::pair(1, 4));
    EXPECT_TRUE(Locked([&] { return view->IsFocus(); })) << "a click takes the focus";

    // Offset 8 is in the middle of "wide", which starts at 6 and ends at 10, so both ends of the
    // selection have to be searched for from there.
    DoubleClick(window, At(view, 8));
    Idle();
    EXPECT_EQ(Selection(), std::pair(6, 10));
}

TEST_F(TextViewTest, SelectionBecomesThePrimarySelectionAndAMiddleClickPastesIt)
{
    Locked([&] {
        view->SetText("hello wide world");
        other->SetText("ab");
    });
    // A marker text makes an unwanted write visible: if the plain click below published an empty
    // selection, this text would be gone.
    be_primary_selection->SetText("before");
    // A plain click selects nothing: the primary selection stays.
    Click(window, At(view, 3));
    Idle();
    EXPECT_EQ(be_primary_selection->Text(), "before");
    // A drag, a double click, Shift with arrows and Ctrl+A each put what they select there.
    MouseMove(window, At(view, 1));
    MouseDown(window, At(view, 1));
    MouseMove(window, At(view, 4));
    MouseUp(window, At(view, 4));
    Idle();
    EXPECT_EQ(be_primary_selection->Text(), "ell");
    DoubleClick(window, At(view, 8));
    Idle();
    EXPECT_EQ(be_primary_selection->Text(), "wide");
    // Extends the double-clicked range from 6–10 to 6–11, which adds the space. The selection is
    // published again on this change, not only when it is first made.
    Key(window, B_RIGHT_ARROW, B_SHIFT_KEY);
    Idle();
    EXPECT_EQ(be_primary_selection->Text(), "wide ");
    Key(window, 'a', kCtrl);
    Idle();
    EXPECT_EQ(be_primary_selection->Text(), "hello wide world");
    // Typing over the selection leaves the primary selection as it was.
    Locked([&] { view->Select(0, 5); });
    TypeText(window, "H");
    Idle();
    // Still the text from Ctrl+A: neither the Select call made by the program nor the typing that
    // replaced "hello" published anything.
    EXPECT_EQ(be_primary_selection->Text(), "hello wide world");

    // The middle button pastes at the pointer, in the view under it, without taking the selection.
    be_primary_selection->SetText("XY");
    // The caret of the target view is not set beforehand. The click position alone decides where
    // the text goes: offset 1 in "ab" gives "aXYb".
    Click(window, At(other, 1), B_TERTIARY_MOUSE_BUTTON);
    Idle();
    EXPECT_EQ(Locked([&] { return std::string(other->Text()); }), "aXYb");
    EXPECT_EQ(be_primary_selection->Text(), "XY");
    // Not in a view that is not editable.
    Locked([&] { other->MakeEditable(false); });
    // Offset 0 is used here because a paste would give "XYaXYb", which cannot be mistaken for the
    // earlier result.
    Click(window, At(other, 0), B_TERTIARY_MOUSE_BUTTON);
    Idle();
    EXPECT_EQ(Locked([&] { return std::string(other->Text()); }), "aXYb");

    // Hidden text never becomes the primary selection.
    Locked([&] {
        view->SetText("secret");
        view->HideTyping(true);
        view->MakeFocus(true);
    });
    Key(window, 'a', kCtrl);
    Idle();
    // The marker from the middle-click part is still there, although Ctrl+A published the whole
    // text when typing was not hidden.
    EXPECT_EQ(be_primary_selection->Text(), "XY");
}

TEST_F(TextViewTest, NotEditableTakesNoTyping)
{
    Locked([&] {
        view->SetText("fixed");
        view->MakeEditable(false);
        view->MakeFocus(true);
        view->Select(5, 5);
    });
    TypeText(window, "xyz");
    Key(window, B_BACKSPACE);
    // This key is meant to work. The caret moving from 5 to 4 proves that keys reach the view, so
    // the unchanged text is a refusal and not missing focus.
    Key(window, B_LEFT_ARROW);
    Idle();
    EXPECT_EQ(Text(), "fixed");
    EXPECT_EQ(Selection(), std::pair(4, 4)) << "still selectable";
}

TEST_F(TextViewTest, HideTypingShowsPlaceholdersAndKeepsTheText)
{
    Locked([&] {
        view->SetText("secret");
        view->HideTyping(true);
        // Six three-byte placeholders, one for each character of "secret". The other view shows
        // them as ordinary text and serves as the reference picture.
        other->SetText("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    });
    Idle();
    EXPECT_EQ(Text(), "secret");
    // The hidden view draws exactly what six placeholders draw.
    BRect a = InWindow(view);
    BRect b = InWindow(other);
    // Comparing the two views at equal relative positions works because their frames have the same
    // size. Each unequal pixel adds one.
    int differing = 0;
    int dark = 0;
    for (int y = 0; y <= int(a.Height()); y++)
        for (int x = 0; x <= int(a.Width()); x++) {
            rgb_color pa = Pixel(window, int(a.left) + x, int(a.top) + y);
            differing += pa != Pixel(window, int(b.left) + x, int(b.top) + y);
            dark += IsDark(pa);
        }
    EXPECT_EQ(differing, 0);
    // Guards against an empty success: two blank views would also have no differing pixels.
    EXPECT_GT(dark, 6);

    // Copying and cutting hidden text yield nothing.
    be_clipboard->SetText("before");
    // Focus is given only after the pixel comparison, because a caret in one of the views would
    // count as a difference.
    Locked([&] { view->MakeFocus(true); });
    Key(window, 'a', kCtrl);
    Key(window, 'c', kCtrl);
    Key(window, 'x', kCtrl);
    Idle();
    EXPECT_EQ(be_clipboard->Text(), "before");
    EXPECT_EQ(Text(), "secret");
    // The refused cut leaves everything selected, so one typed character replaces all six.
    TypeText(window, "!");
    Idle();
    EXPECT_EQ(Text(), "!");
}

TEST_F(TextViewTest, ScrollsToKeepTheCaretVisible)
{
    Locked([&] {
        view->SetText("");
        view->MakeFocus(true);
    });
    TypeText(window, "the quick brown fox jumps over the lazy dog and keeps running far away");
    Idle();
    // Scroll position and caret position are read in one locked call, so they belong to the same
    // moment. Both are in the view's own coordinates, so they can be compared with its bounds
    // directly.
    auto [left, caretX] = Locked([&] {
        int32 s, e;
        view->GetSelection(&s, &e);
        return std::pair(view->Bounds().left, view->PointAt(e).x);
    });
    EXPECT_GT(left, 0);
    BRect bounds = Locked([&] { return view->Bounds(); });
    EXPECT_GE(caretX, bounds.left);
    EXPECT_LE(caretX, bounds.right);
    Key(window, B_HOME);
    Idle();
    // Home has to undo the sideways scroll completely, not just bring the caret back inside the
    // bounds.
    EXPECT_EQ(Locked([&] { return view->Bounds().left; }), 0);
}

TEST_F(TextViewTest, VeryLongLineIsEditableAndDrawn)
{
    std::string line(200000, 'w');
    // Five bytes replace five, so the line keeps its length of 200000 and the "!" typed at the end
    // makes it 200001.
    line.replace(100000, 5, "MIDDL");
    Locked([&] {
        view->SetText(line.c_str());
        view->MakeFocus(true);
    });
    Key(window, B_END);
    TypeText(window, "!");
    Idle();
    EXPECT_EQ(Locked([&] { return view->TextLength(); }), 200001);
    // Positions and hit-testing agree along the line.
    for (int32 offset : {0, 1, 99999, 150000, 200001}) {
        SCOPED_TRACE(offset);
        // Half a pixel to the right of a boundary is still in the left part of the next character,
        // so the hit test should return the same offset. Two pixels down keeps the point inside
        // the line.
        EXPECT_EQ(Locked([&] {
                      BPoint p = view->PointAt(offset);
                      return view->OffsetAt(BPoint(p.x + 0.5f, p.y + 2));
                  }),
                  offset);
    }
    // The caret at the end is in view, and the text there is drawn.
    BRect r = InWindow(view);
    int dark = 0;
    for (int y = int(r.top); y <= int(r.bottom); y++)
        for (int x = int(r.left); x <= int(r.right); x++)
            dark += IsDark(Pixel(window, x, y));
    // The view is 20 rows high, so a caret one pixel wide could give at most 20 dark pixels. More
    // than 50 requires glyphs as well.
    EXPECT_GT(dark, 50);
}

TEST_F(TextViewTest, InvalidBytesAreDrawnButNotChanged)
{
    const char bad[] = "ok\xFF\xFEok";
    Locked([&] { view->SetText(bad); });
    Idle();
    EXPECT_EQ(Text(), bad);
    EXPECT_EQ(Locked([&] { return view->TextLength(); }), 6);
    // Offsets 2 and 4 stand before and after the two bad bytes, so a larger x at 4 means that they
    // take up width.
    EXPECT_LT(Locked([&] { return view->PointAt(2).x; }), Locked([&] { return view->PointAt(4).x; }))
        << "each bad byte takes room as a replacement character";
}

TEST_F(TextViewTest, AlignmentAndTextRect)
{
    // Reads the left edge of the first character in view coordinates. Each alignment is judged by
    // where this edge lands.
    auto start = [&] { return Locked([&] { return view->PointAt(0).x; }); };
    Locked([&] { view->SetText("short"); });
    float left = start();
    EXPECT_NEAR(left, 2, 1) << "at the left of the text rectangle";
    Locked([&] { view->SetAlignment(B_ALIGN_RIGHT); });
    float right = start();
    // The text rectangle ends at 377, inclusive, so its outer edge is 378. The start of the text
    // plus its width should come close to that.
    EXPECT_NEAR(right + Locked([&] { return view->StringWidth("short"); }), 378, 3);
    Locked([&] { view->SetAlignment(B_ALIGN_CENTER); });
    // The unused width is split evenly, so the centred start lies halfway between the two measured
    // before.
    EXPECT_NEAR(start(), (left + right) / 2, 2);
    EXPECT_EQ(Locked([&] { return view->Alignment(); }), B_ALIGN_CENTER);
    Locked([&] {
        view->SetAlignment(B_ALIGN_LEFT);
        // Alignment goes back to left first, so the start depends only on the new left edge of 40.
        view->SetTextRect(BRect(40, 2, 377, 17));
    });
    EXPECT_NEAR(start(), 40, 1);
    EXPECT_EQ(Locked([&] { return view->TextRect(); }), BRect(40, 2, 377, 17));
}

TEST_F(TextViewTest, ScrollBarFollowsTheText)
{
    BTextView* multi = nullptr;
    BScrollBar* bar = nullptr;
    Locked([&] {
        // The view is 60 rows high (70 to 129) and its text rectangle leaves 2 pixels above and
        // below. The expected scroll range further down is built from these numbers.
        multi = new BTextView(BRect(10, 70, 150, 129), "multi", BRect(2, 2, 138, 57), B_FOLLOW_NONE, B_WILL_DRAW);
        auto* scroll = new BScrollView("scroll", multi, B_FOLLOW_NONE, 0, false, true);
        panel->AddChild(scroll);
        bar = scroll->ScrollBar(B_VERTICAL);
        multi->MakeFocus(true);
    });
    auto range = [&] {
        return Locked([&] {
            float min, max;
            bar->GetRange(&min, &max);
            return max;
        });
    };
    EXPECT_EQ(range(), 0) << "empty text fits";
    for (int i = 0; i < 12; i++) {
        TypeText(window, "line");
        Key(window, B_ENTER);
    }
    Idle();
    // Twelve Enter keys leave an empty line after the last text, so there are 13 lines and not 12.
    float lines = 13 * Locked([&] { return multi->LineHeight(); });
    EXPECT_NEAR(range(), lines + 4 - 60, 2);
    // The caret is at the end, so the view scrolled there and the bar followed.
    EXPECT_GT(Locked([&] { return multi->Bounds().top; }), 0);
    EXPECT_FLOAT_EQ(Locked([&] { return bar->Value(); }), Locked([&] { return multi->Bounds().top; }));
}

TEST_F(TextViewTest, MultiLineWrapsAndMovesByLines)
{
    BTextView* multi = nullptr;
    Locked([&] {
        multi = new BTextView(BRect(10, 70, 109, 189), "multi", BRect(2, 2, 97, 117), B_FOLLOW_NONE, B_WILL_DRAW);
        panel->AddChild(multi);
        multi->SetText("one two three four five six seven\nlast");
        multi->MakeFocus(true);
        multi->Select(0, 0);
    });
    Idle();
    float lineHeight = Locked([&] { return multi->LineHeight(); });
    // Offset 20 lies in "five", well before the newline at 33. A y beyond one line height
    // therefore comes from wrapping and not from the line break.
    EXPECT_GT(Locked([&] { return multi->PointAt(20).y; }), lineHeight) << "the first line wraps";
    Key(window, B_DOWN_ARROW);
    Idle();
    int32 caret = Locked([&] {
        int32 s, e;
        multi->GetSelection(&s, &e);
        return e;
    });
    EXPECT_GT(caret, 0);
    // "last" begins at 34. A smaller caret shows that Down moved by one wrapped row and did not
    // jump to the text after the newline.
    EXPECT_LT(caret, 34);
    // With the modifiers, End goes to the end of the whole text, so Enter and "more" follow
    // "last".
    Key(window, B_END, B_COMMAND_KEY | B_CONTROL_KEY);
    Key(window, B_ENTER);
    TypeText(window, "more");
    Idle();
    EXPECT_STREQ(Locked([&] { return std::string(multi->Text()); }).c_str(),
                 "one two three four five six seven\nlast\nmore");
    // The first line covers several rows on screen, yet the count is 3: newlines are counted here,
    // not wrapped rows.
    EXPECT_EQ(Locked([&] { return multi->CountLines(); }), 3);

    // The wheel scrolls a text taller than the view, and not past its end.
    Locked([&] {
        std::string many;
        for (int i = 0; i < 30; i++)
            many += "row\n";
        // Thirty rows that each end in a newline make 31 lines, the last one empty.
        multi->SetText(many.c_str());
    });
    BPoint inside = Centre(multi);
    Wheel(window, inside, 1);
    Idle();
    EXPECT_GT(Locked([&] { return multi->Bounds().top; }), 0);
    Wheel(window, inside, 100);
    Idle();
    float bottom = Locked([&] { return multi->Bounds().bottom; });
    // The scroll of 100 steps stops where the content ends: 2 pixels of margin, 31 lines and 2
    // more pixels.
    EXPECT_NEAR(bottom, 2 + 31 * lineHeight + 2, 2);
    Wheel(window, inside, -100);
    Idle();
    EXPECT_EQ(Locked([&] { return multi->Bounds().top; }), 0);
}

// Character boundaries as the text view steps over them: every invalid byte
// is one character, a valid sequence is one character however long.
TEST(TextViewCharacters, BoundariesToleratePoorUtf8)
{
    struct Case {
        const char* name;
        std::string text;
        // The end is included, so a row has one entry more than it has characters. A cut-off pair
        // before "a" gives {0, 1, 2, 3}: two invalid bytes and one letter.
        std::vector<size_t> starts; // every character start, then the end
    } cases[] = {
        {"ascii", "ab", {0, 1, 2}},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0, 2, 5, 9}},
        {"stray continuation bytes",
         "a\x80\x80"
         "b",
         {0, 1, 2, 3, 4}},
        {"cut-off sequence before ASCII",
         "\xE2\x82"
         "a",
         {0, 1, 2, 3}},
        {"overlong encoding of '/'", "\xC0\xAF", {0, 1, 2}},
        {"UTF-16 surrogate", "\xED\xA0\x80", {0, 1, 2, 3}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0, 1, 2, 3, 4}},
        {"valid after invalid", "\xFF\xC3\xA9", {0, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<size_t> forward{0};
        // The assignment inside the call records the new position and advances the loop. It ends
        // only if NextChar moves forward every time.
        for (size_t at = 0; at < c.text.size();)
            forward.push_back(at = textview::NextChar(c.text, at));
        EXPECT_EQ(forward, c.starts);
        std::vector<size_t> backward{c.text.size()};
        // Positions are found from the end, so inserting them at the front gives the same
        // ascending order as the forward walk.
        for (size_t at = c.text.size(); at > 0;)
            backward.insert(backward.begin(), at = textview::PrevChar(c.text, at));
        EXPECT_EQ(backward, c.starts);
        // Every byte offset belongs to the character that starts at or before it.
        for (size_t at = 0; at < c.text.size(); at++) {
            size_t start = textview::CharStartAtOrBefore(c.text, at);
            // Finds the first start beyond the offset, so the entry before it is the expected
            // answer. With starts {0, 2, 5, 9} and offset 3 it finds 5, and the answer is 2.
            // Stepping back is valid because every list begins with 0.
            auto it = std::upper_bound(c.starts.begin(), c.starts.end(), at);
            EXPECT_EQ(start, *(it - 1)) << "offset " << at;
        }
        // The drawn text is valid UTF-8 with one character per stored character.
        textview::DisplayText shown = textview::MakeDisplayText(c.text, false);
        // Invalid bytes are replaced one for one, so the drawn text has as many characters as the
        // stored text has starts, not counting the end.
        EXPECT_EQ(size_t(shown.CountChars()), c.starts.size() - 1);
    }
}

} // namespace
