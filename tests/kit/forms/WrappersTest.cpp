// The control wrappers on the headless display: which events fire, how often,
// in which order and with which arguments, for input that enters through the
// display like a user's.
#include "Form.h"
#include "TBox.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TStatusBar.h"
#include "TStringView.h"
#include "TTextControl.h"
#include "TTextView.h"

#include <HeadlessDisplay.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace kit::headless;

namespace {

// Each test puts a wrapper in a RecordingForm, points the wrapper's On... members at methods of
// the form, drives it, and compares the form's log of strings with an expected list. Input and
// redraws are handled on the window's thread while the test reads from its own, so a test lets the
// window go idle before it looks. The log is shared by all wired controls and keeps no trace of
// the sender. Tests that call Start begin with an empty log; the others look at what happens while
// the window is not shown.
std::string P(BPoint p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }

// Handlers turn their arguments into one string each, so that order, number and values can be
// checked in a single vector comparison. Their signatures have to fit the wrappers' event
// pointers.
class RecordingForm : public TForm {
public:
    RecordingForm()
        : TForm(BRect(60, 60, 359, 259), "Wrappers", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE,
                false)
    {
        // The tests add their controls to this view. It begins at the window's corner, so a
        // control at (10,10) is hit by a click at (30,20) and gets the point as (20,10).
        View = new TFormView(this, "RecordingView");
    }

    void Record(std::string event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(std::move(event));
    }
    // The events recorded so far, without those named in skip.
    std::vector<std::string> Events(const std::vector<std::string>& skip = {})
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const std::string& e : events) {
            bool skipped = false;
            // rfind from position 0 can match only at the start, so this is a prefix test:
            // "MouseMoved" drops "MouseMoved 1 none" whatever follows the name.
            for (const std::string& s : skip)
                skipped = skipped || e.rfind(s, 0) == 0;
            if (!skipped)
                out.push_back(e);
        }
        return out;
    }
    int Count(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const std::string& e : events)
            n += e.rfind(prefix, 0) == 0;
        return n;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.clear();
    }

    void MessageReceived(BMessage* message) override
    {
        // Code 0 is left out, so an empty vector means that no message with another code came
        // here. The message still goes on to TForm.
        if (message->what != 0)
            messages.push_back(message->what);
        TForm::MessageReceived(message);
    }

    virtual void AllAttached() { Record("AllAttached"); }
    virtual void AttachedToWindow() { Record("AttachedToWindow"); }
    virtual void Drawn(BRect) { Record("Draw"); }
    virtual void FrameMoved(BPoint p) { Record("FrameMoved " + P(p)); }
    virtual void Resized(float w, float h)
    {
        Record("FrameResized " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
    }
    virtual void KeyDown(const char* bytes, int32 n)
    {
        Record("KeyDown " + std::string(bytes) + " " + std::to_string(n));
    }
    virtual void KeyUp(const char* bytes, int32 n) { Record("KeyUp " + std::string(bytes) + " " + std::to_string(n)); }
    virtual void GotFocus() { Record("GotFocus"); }
    virtual void LostFocus() { Record("LostFocus"); }
    virtual void MouseDown(BPoint p) { Record("MouseDown " + P(p)); }
    virtual void MouseUp(BPoint p) { Record("MouseUp " + P(p)); }
    virtual void MouseMoved(BPoint, uint32 transit, const BMessage* dragged)
    {
        Record("MouseMoved " + std::to_string(transit) + (dragged ? " dragged" : " none"));
    }
    virtual void SetFont(const BFont* font, uint32 mask)
    {
        Record("SetFont " + std::to_string(int(font->Size())) + " " + std::to_string(mask));
    }
    virtual void Invoked() { Record("Invoked"); }
    virtual void Reset() { Record("Reset"); }
    virtual void Changed(const char* text) { Record("Changed " + std::string(text)); }
    virtual void Checked(bool checked)
    {
        // Reads the control besides the argument, to show whether its value is already set when
        // the event fires. probe must point at the box before this can run.
        Record(std::string("Checked ") + (checked ? "true" : "false") + " value " + std::to_string(probe->Value()));
    }

    BControl* probe = nullptr;

    // Guards events alone; messages is read under the window's lock instead.
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<uint32> messages; // window thread only
};

// W must have all of these members. OnInvoked, OnChecked, OnChanged and OnReset belong to single
// controls and are set by their tests. Call this before AddChild if the attach events matter,
// since they fire during that call.
template <class W> void WireViewEvents(W* w)
{
    w->OnAllAttached = &RecordingForm::AllAttached;
    w->OnAttachedToWindow = &RecordingForm::AttachedToWindow;
    w->OnDraw = &RecordingForm::Drawn;
    w->OnFrameMoved = &RecordingForm::FrameMoved;
    w->OnFrameResized = &RecordingForm::Resized;
    w->OnKeyDown = &RecordingForm::KeyDown;
    w->OnKeyUp = &RecordingForm::KeyUp;
    w->OnGotFocus = &RecordingForm::GotFocus;
    w->OnLostFocus = &RecordingForm::LostFocus;
    w->OnMouseDown = &RecordingForm::MouseDown;
    w->OnMouseUp = &RecordingForm::MouseUp;
    w->OnMouseMoved = &RecordingForm::MouseMoved;
    w->OnSetFont = &RecordingForm::SetFont;
}

// Draw, focus and move events come with every frame and pointer motion; the
// tests that look at other events leave them out.
const std::vector<std::string> kBackground = {"Draw", "GotFocus", "LostFocus", "MouseMoved"};

// app is declared ahead of form, so it is built first: a window needs an application to exist. The
// tests that never show the form lock and quit it themselves, which also frees it.
class Wrappers : public ::testing::Test {
protected:
    // Call it after the controls are added. Showing the window starts its thread and brings the
    // first draw; waiting and then clearing removes those events and the attach events, so the log
    // holds only what the test does next.
    void Start()
    {
        form->Show();
        ASSERT_TRUE(WaitIdle(form));
        form->Clear();
    }
    TestApp app;
    RecordingForm* form = new RecordingForm;
};

TEST_F(Wrappers, AttachingFiresAttachedToWindowThenAllAttached)
{
    auto* box = new TBox<RecordingForm>(BRect(10, 10, 100, 60), "box", B_FOLLOW_NONE, B_WILL_DRAW, B_FANCY_BORDER,
                                        form);
    WireViewEvents(box);
    form->View->AddChild(box);
    // No wait is needed: the hooks run inside AddChild on this thread, and a window that is not
    // shown draws nothing.
    EXPECT_EQ(form->Events(), (std::vector<std::string>{"AttachedToWindow", "AllAttached"}));
    form->Lock();
    form->Quit();
}

TEST_F(Wrappers, ButtonClickRunsThePlatformThenInvokedOnceAndSendsNoMessage)
{
    auto* button = new TButton<RecordingForm>(BRect(10, 10, 90, 34), "button", "Press", nullptr, B_FOLLOW_NONE,
                                              B_WILL_DRAW | B_NAVIGABLE, form);
    WireViewEvents(button);
    button->OnInvoked = &RecordingForm::Invoked;
    form->View->AddChild(button);
    Start();

    Click(form, BPoint(30, 20));
    ASSERT_TRUE(WaitIdle(form));
    // The platform's MouseUp makes the click; its event follows the platform's work.
    EXPECT_EQ(form->Events(kBackground), (std::vector<std::string>{"MouseDown 20,10", "Invoked", "MouseUp 20,10"}));
    EXPECT_TRUE(RunLocked(form, [&] { return form->messages.empty(); }));

    // Released outside: the platform makes no click, so no Invoked.
    form->Clear();
    // The button covers 10 to 90 by 10 to 34, so the press is inside and the release at (200,150)
    // outside. The one MouseDown counted below proves that the press did reach the button, so the
    // missing Invoked is not a missed press.
    MouseDown(form, BPoint(30, 20));
    MouseMove(form, BPoint(200, 150));
    MouseUp(form, BPoint(200, 150));
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_EQ(form->Count("Invoked"), 0);
    EXPECT_EQ(form->Count("MouseDown"), 1);
}

TEST_F(Wrappers, CheckBoxFiresCheckedWithTheNewState)
{
    auto* box = new TCheckBox<RecordingForm>(BRect(10, 10, 120, 30), "check", "Check", nullptr, B_FOLLOW_NONE,
                                             B_WILL_DRAW | B_NAVIGABLE, form);
    box->OnChecked = &RecordingForm::Checked;
    form->probe = box;
    form->View->AddChild(box);
    Start();
    for (int i = 0; i < 3; i++) {
        Click(form, BPoint(15, 20));
        ASSERT_TRUE(WaitIdle(form));
    }
    // The handler sees the box's Value already changed.
    EXPECT_EQ(form->Events(kBackground),
              (std::vector<std::string>{"Checked true value 1", "Checked false value 0", "Checked true value 1"}));
}

TEST_F(Wrappers, TextControlFiresChangedWithItsTextAndItsFieldFocus)
{
    auto* field = new TTextControl<RecordingForm>(BRect(10, 10, 200, 30), "field", "Name", "", nullptr, B_FOLLOW_NONE,
                                                  B_WILL_DRAW | B_NAVIGABLE, form);
    WireViewEvents(field);
    field->OnChanged = &RecordingForm::Changed;
    form->View->AddChild(field);
    Start();

    // Lands right of the label, in the field, and gives it the focus once. The Clear that follows
    // keeps this event out of the later count, which must be 0.
    Click(form, BPoint(150, 20));
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_EQ(form->Count("GotFocus"), 1);
    form->Clear();
    // Typed keys go to the inner text view: no KeyDown or KeyUp of the control.
    TypeText(form, "abc");
    // Changed comes with Enter rather than with each letter: three letters and Enter give one
    // "Changed abc".
    Key(form, "\n");
    TypeText(form, "d"); // Enter selected the text: this replaces it
    Key(form, "\n");
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_EQ(form->Events(kBackground), (std::vector<std::string>{"Changed abc", "Changed d"}));
    EXPECT_EQ(form->Count("GotFocus") + form->Count("LostFocus"), 0);
}

TEST_F(Wrappers, ButtonFocusEventsFireOnlyWhenTheFocusChanges)
{
    auto* button = new TButton<RecordingForm>(BRect(10, 10, 90, 34), "button", "Press", nullptr, B_FOLLOW_NONE,
                                              B_WILL_DRAW | B_NAVIGABLE, form);
    WireViewEvents(button);
    form->View->AddChild(button);
    Start();

    RunLockedVoid(form, [&] { button->MakeFocus(true); });
    // Each step waits for its own redraw; two invalidations handled together could end in a single
    // Draw and change the expected four.
    ASSERT_TRUE(WaitIdle(form));
    RunLockedVoid(form, [&] { button->Invalidate(); });
    ASSERT_TRUE(WaitIdle(form));
    RunLockedVoid(form, [&] { button->MakeFocus(false); });
    ASSERT_TRUE(WaitIdle(form));
    RunLockedVoid(form, [&] { button->Invalidate(); });
    ASSERT_TRUE(WaitIdle(form));
    // Each focus event comes just ahead of the Draw of its redraw.
    EXPECT_EQ(form->Events({"MouseMoved"}),
              (std::vector<std::string>{"GotFocus", "Draw", "Draw", "LostFocus", "Draw", "Draw"}));
}

TEST_F(Wrappers, FocusedButtonGetsKeysWithTheirBytesAndCount)
{
    auto* button = new TButton<RecordingForm>(BRect(10, 10, 90, 34), "button", "Press", nullptr, B_FOLLOW_NONE,
                                              B_WILL_DRAW | B_NAVIGABLE, form);
    WireViewEvents(button);
    button->OnInvoked = &RecordingForm::Invoked;
    form->View->AddChild(button);
    Start();
    RunLockedVoid(form, [&] { button->MakeFocus(true); });
    ASSERT_TRUE(WaitIdle(form));
    form->Clear();
    Key(form, "x");
    Key(form, "\xc3\xa9"); // one character in two bytes
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_EQ(form->Events(kBackground),
              (std::vector<std::string>{"KeyDown x 1", "KeyUp x 1", "KeyDown \xc3\xa9 2", "KeyUp \xc3\xa9 2"}));
}

TEST_F(Wrappers, SetDefaultAndDefault)
{
    auto* button = new TButton<RecordingForm>(BRect(10, 10, 90, 34), "button", "OK", nullptr, B_FOLLOW_NONE,
                                              B_WILL_DRAW | B_NAVIGABLE, form);
    form->View->AddChild(button);
    form->Lock();
    // Starts with false on a button that is not the default, so clearing is tried both with
    // nothing to clear and after a set.
    for (bool flag : {false, true, false}) {
        button->SetDefault(flag);
        EXPECT_EQ(button->Default(), flag);
    }
    form->Quit();
}

TEST_F(Wrappers, StatusBarFiresAFocusEventOnEveryRedrawAndResetAfterThePlatform)
{
    auto* bar = new TStatusBar<RecordingForm>(BRect(10, 10, 140, 44), "bar", "label", "trail", form);
    WireViewEvents(bar);
    bar->OnReset = &RecordingForm::Reset;
    form->View->AddChild(bar);
    Start();
    // The bar does not have the focus, so each redraw reports LostFocus, where a button reports
    // only a change. The wait in each round keeps the three redraws apart.
    for (int i = 0; i < 3; i++) {
        RunLockedVoid(form, [&] { bar->Invalidate(); });
        ASSERT_TRUE(WaitIdle(form));
    }
    EXPECT_EQ(form->Events({"MouseMoved"}),
              (std::vector<std::string>{"LostFocus", "Draw", "LostFocus", "Draw", "LostFocus", "Draw"}));

    form->Clear();
    // Update moves the value to 40 first, since a 0 after Reset would otherwise prove nothing.
    // "Reset" stands ahead of "value 0" in the log because the handler runs inside the call.
    RunLockedVoid(form, [&] {
        bar->Update(40, "a", "b");
        bar->Reset("new", "labels");
        // The platform's Reset has run when the event fires: the value is back to 0.
        form->Record("value " + std::to_string(int(bar->CurrentValue())));
    });
    EXPECT_EQ(form->Events(kBackground), (std::vector<std::string>{"Reset", "value 0"}));
    EXPECT_STREQ(RunLocked(form, [&] { return bar->Label(); }), "new");
}

TEST_F(Wrappers, PlainViewWrappersFireDrawAndTheirInputEvents)
{
    // B_FRAME_EVENTS is what makes a view get its moved and resized hooks; the last case depends
    // on it.
    auto* box = new TBox<RecordingForm>(BRect(5, 5, 140, 60), "box", B_FOLLOW_NONE, B_WILL_DRAW | B_FRAME_EVENTS,
                                        B_FANCY_BORDER, form);
    auto* text = new TTextView<RecordingForm>(BRect(5, 70, 140, 100), "text", BRect(2, 2, 133, 28), B_FOLLOW_NONE,
                                              B_WILL_DRAW, form);
    auto* label = new TStringView<RecordingForm>(BRect(150, 5, 280, 30), "label", "Label", B_FOLLOW_NONE, B_WILL_DRAW,
                                                 form);
    WireViewEvents(box);
    WireViewEvents(text);
    WireViewEvents(label);
    form->View->AddChild(box);
    form->View->AddChild(text);
    form->View->AddChild(label);
    Start();

    struct Case {
        BView* view;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {box, [&] { RunLockedVoid(form, [&] { box->Invalidate(); }); }, {"Draw"}},
        {text, [&] { RunLockedVoid(form, [&] { text->Invalidate(); }); }, {"Draw"}},
        {label, [&] { RunLockedVoid(form, [&] { label->Invalidate(); }); }, {"Draw"}},
        {label, [&] { Click(form, BPoint(160, 15)); }, {"MouseDown 10,10", "MouseUp 10,10"}},
        {box,
         [&] {
             RunLockedVoid(form, [&] {
                 // From 5 to 140 the box is 135 wide and from 5 to 60 it is 55 high, so this gives
                 // 145x60; its corner then moves from (5,5) to (7,8). The events keep the order of
                 // the calls.
                 box->ResizeBy(10, 5);
                 box->MoveBy(2, 3);
             });
         },
         {"FrameResized 145x60", "FrameMoved 7,8"}},
    };
    for (const Case& c : cases) {
        form->Clear();
        c.act();
        ASSERT_TRUE(WaitIdle(form));
        std::vector<std::string> skip = {"MouseMoved"};
        // Cases that expect a Draw compare it; the others drop it, since a click or a change of
        // size may also cause redraws.
        if (c.expected.front() != "Draw")
            skip.push_back("Draw");
        EXPECT_EQ(form->Events(skip), c.expected) << c.view->Name();
    }
}

TEST_F(Wrappers, MouseMovedGetsTheTransitCodes)
{
    auto* label = new TStringView<RecordingForm>(BRect(150, 5, 280, 30), "label", "Label", B_FOLLOW_NONE, B_WILL_DRAW,
                                                 form);
    label->OnMouseMoved = &RecordingForm::MouseMoved;
    form->View->AddChild(label);
    Start();
    // Begins outside the label, which covers 150 to 280 by 5 to 30. Four moves give three events:
    // none for this one, then entering, moving within and leaving.
    MouseMove(form, BPoint(10, 100));
    MouseMove(form, BPoint(160, 10));
    MouseMove(form, BPoint(170, 12));
    MouseMove(form, BPoint(10, 100));
    ASSERT_TRUE(WaitIdle(form));
    const std::string none = " none";
    EXPECT_EQ(form->Events(), (std::vector<std::string>{"MouseMoved " + std::to_string(B_ENTERED_VIEW) + none,
                                                        "MouseMoved " + std::to_string(B_INSIDE_VIEW) + none,
                                                        "MouseMoved " + std::to_string(B_EXITED_VIEW) + none}));
}

TEST_F(Wrappers, SetFontFiresWithTheFontAndMask)
{
    auto* label = new TStringView<RecordingForm>(BRect(150, 5, 280, 30), "label", "Label", B_FOLLOW_NONE, B_WILL_DRAW,
                                                 form);
    form->View->AddChild(label);
    label->OnSetFont = &RecordingForm::SetFont;
    BFont font(be_bold_font);
    font.SetSize(17);
    form->Lock();
    // The mask names the size alone and must reach the handler unchanged, together with the 17 set
    // above.
    label->SetFont(&font, B_FONT_SIZE);
    EXPECT_EQ(form->Events(), (std::vector<std::string>{"SetFont 17 " + std::to_string(B_FONT_SIZE)}));
    form->Quit();
}

} // namespace
