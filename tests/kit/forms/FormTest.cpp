// TForm and TFormView on the headless display: the form hooks after their
// window operations, the quit-on-close flag, and the background view.
#include "Form.h"

#include <HeadlessDisplay.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace kit::headless;

namespace {

// Drives real form windows on the headless display and checks what they report back. A form
// subclass counts each run of its hooks, and an application subclass counts the quit requests that
// reach it, so a test acts on a window and then compares counters. Since windows and the
// application handle messages on their own, tests wait for them to become idle or to be gone
// before they look. Access to a window that has been shown goes through helpers that hold its
// lock.
class CountingForm : public TForm {
public:
    explicit CountingForm(bool quitAppOnClose = false)
        : TForm(BRect(40, 40, 339, 239), "Counting form", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0,
                B_CURRENT_WORKSPACE, quitAppOnClose)
    {
        // The view attaches itself to the form it is given, so no AddChild call follows.
        View = new TFormView(this, "CountingView");
    }
    void FormShow() override { shows++; }
    void FormHide() override { hides++; }
    void FormMinimize() override { minimizes++; }
    void FormZoom() override { zooms++; }
    // Atomic because a hook runs on whichever thread calls the window operation, while the test's
    // thread reads the counts.
    std::atomic<int> shows{0}, hides{0}, minimizes{0}, zooms{0};
};

// Counts the quit requests that reach the application and refuses them, so
// that the test sees each one; TestApp's teardown quits without asking.
class RecordingApp : public BApplication {
public:
    RecordingApp() : BApplication("application/x-vnd.brisvane-forms-test") {}
    bool QuitRequested() override
    {
        quitRequests++;
        return false;
    }
    // Static, so tests can read it without a pointer to the application object. It outlives each
    // application, so a test must reset it before counting.
    static inline std::atomic<int> quitRequests{0};
};

TEST(Form, ConstructorLeavesTheWindowHiddenWithItsViewAndNoMenu)
{
    TestApp app;
    auto* form = new CountingForm;
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(form->MainMenu, nullptr);
    EXPECT_FALSE(form->QuitAppOnClose);
    ASSERT_NE(form->View, nullptr);
    EXPECT_EQ(form->View->Form, form);
    EXPECT_EQ(form->View->Window(), form);
    // A view directly under the window has no parent view, although Window() is set.
    EXPECT_EQ(form->View->Parent(), nullptr);
    EXPECT_EQ(form->View->Frame(), form->Bounds());
    EXPECT_EQ(form->View->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
    EXPECT_EQ(form->View->Flags(), uint32(B_WILL_DRAW | B_FRAME_EVENTS | B_FULL_UPDATE_ON_RESIZE));
    EXPECT_STREQ(form->View->Name(), "CountingView");
    EXPECT_EQ(form->shows, 0);
    // Quit needs the window locked by the caller and destroys it, so form must not be used
    // afterwards.
    form->Lock();
    form->Quit();
}

TEST(Form, TheBackgroundViewIsAddedLastAmongTopLevelViews)
{
    TestApp app;
    auto* form = new CountingForm;
    // Constructing the second view is enough to add it. The first must keep index 0, with later
    // views behind it.
    auto* second = new TFormView(form, "Second");
    form->Lock();
    EXPECT_EQ(form->CountChildren(), 2);
    EXPECT_EQ(form->ChildAt(0), form->View);
    EXPECT_EQ(form->ChildAt(1), second);
    form->Quit();
}

TEST(Form, FormHooksRunAfterTheirWindowOperations)
{
    TestApp app;
    auto* form = new CountingForm;
    form->Show();
    // Checked without waiting: the hook has already run by the time Show returns.
    EXPECT_EQ(form->shows, 1);
    ASSERT_TRUE(WaitIdle(form));

    RunLockedVoid(form, [&] {
        form->Minimize(true);
        form->Minimize(false); // a restore runs the hook too
        form->Zoom(BPoint(0, 0), 400, 300);
        form->Hide();
    });
    // Two, because minimizing and restoring each run the hook once.
    EXPECT_EQ(form->minimizes, 2);
    EXPECT_EQ(form->zooms, 1);
    EXPECT_EQ(form->hides, 1);
    EXPECT_TRUE(RunLocked(form, [&] { return form->IsHidden(); }));
    form->Show();
    EXPECT_EQ(form->shows, 2);
}

TEST(Form, QuitRequestedAgreesWhateverTheFlag)
{
    TestApp app([] { return new RecordingApp; });
    RecordingApp::quitRequests = 0;
    // The counter is not reset between the rounds. The first leaves it at 0, so the second can
    // expect exactly 1.
    for (bool flag : {false, true}) {
        auto* form = new CountingForm(flag);
        form->Show();
        ASSERT_TRUE(WaitIdle(form));
        // Calling QuitRequested directly only asks; the window stays open whatever the answer,
        // which is why Quit follows below.
        EXPECT_TRUE(RunLocked(form, [&] { return form->QuitRequested(); }));
        // Gives the application time to handle a request before the counter is read; otherwise a
        // late one would be missed.
        ASSERT_TRUE(WaitAppIdle());
        EXPECT_EQ(RecordingApp::quitRequests, flag ? 1 : 0);
        RunLockedVoid(form, [&] { form->Quit(); });
        ASSERT_TRUE(WaitGone(form));
    }
}

TEST(Form, CloseBoxQuitsTheApplicationOnlyWithTheFlag)
{
    TestApp app([] { return new RecordingApp; });
    RecordingApp::quitRequests = 0;

    auto* plain = new CountingForm(false);
    plain->Show();
    ASSERT_TRUE(WaitIdle(plain));
    CloseBox(plain);
    ASSERT_TRUE(WaitGone(plain));
    ASSERT_TRUE(WaitAppIdle());
    // The window is gone, yet the application was not even asked to quit.
    EXPECT_EQ(RecordingApp::quitRequests, 0);
    EXPECT_FALSE(app.HasQuit());

    auto* main = new CountingForm(true);
    main->Show();
    ASSERT_TRUE(WaitIdle(main));
    CloseBox(main);
    ASSERT_TRUE(WaitGone(main));
    ASSERT_TRUE(WaitAppIdle());
    // The application refuses the request, so the count shows that it was asked, exactly once.
    EXPECT_EQ(RecordingApp::quitRequests, 1);
}

TEST(Form, TheViewFollowsAllFourEdges)
{
    TestApp app;
    auto* form = new CountingForm;
    form->Show();
    ASSERT_TRUE(WaitIdle(form));
    // A rectangle's width is right minus left: the form from 40 to 339 is 299 wide. Adding 100 and
    // 50 gives 399 by 249, which are also the right and bottom edges of the new bounds.
    Resize(form, 299 + 100, 199 + 50);
    ASSERT_TRUE(WaitIdle(form));
    RunLockedVoid(form, [&] {
        EXPECT_EQ(form->Bounds(), BRect(0, 0, 399, 249));
        EXPECT_EQ(form->View->Frame(), form->Bounds());
    });
    // Shrinking below the first size checks that the view follows inwards as well as outwards.
    Resize(form, 150, 120);
    ASSERT_TRUE(WaitIdle(form));
    RunLockedVoid(form, [&] { EXPECT_EQ(form->View->Frame(), BRect(0, 0, 150, 120)); });
}

TEST(SetViewVisible, NeverStacksShowOrHideLevels)
{
    TestApp app;
    auto* form = new CountingForm;
    auto* view = new BView(BRect(10, 10, 40, 40), "probe", B_FOLLOW_NONE, B_WILL_DRAW);
    form->View->AddChild(view);
    form->Lock();

    struct Step {
        bool wanted;
        bool hiddenAfter;
    };
    // Repeated calls leave one level: a single opposite call always undoes them.
    const Step steps[] = {{true, false}, {true, false}, {false, true}, {false, true},
                          {false, true}, {true, false}, {false, true}, {true, false}};
    // Plain Hide calls on a view nest, and each needs its own Show. Here steps three to five hide
    // three times in a row, and the single show in step six must make the view visible again.
    for (const Step& s : steps) {
        SetViewVisible(view, s.wanted);
        EXPECT_EQ(view->IsHidden(), s.hiddenAfter) << "after SetViewVisible(" << s.wanted << ")";
    }
    form->Quit();
}

} // namespace

// Forms opened at the same place while others stand there cascade down and to the right; one opened
// once the place is free again takes it.
TEST(Form, NewFormsAtTheSamePlaceCascade)
{
    TestApp app;
    std::vector<CountingForm*> forms;
    for (int i = 0; i < 3; ++i) {
        forms.push_back(new CountingForm);
        forms.back()->Show();
        ASSERT_TRUE(WaitIdle(forms.back()));
    }
    // Reads the frame under the window's lock, since each shown form runs in a thread of its own.
    auto origin = [](BWindow* w) { return RunLocked(w, [w] { return w->Frame().LeftTop(); }); };
    EXPECT_EQ(origin(forms[0]), BPoint(40, 40));
    // Each taken place moves the next form by 24 in both directions: 40, 64, 88.
    EXPECT_EQ(origin(forms[1]), BPoint(64, 64));
    EXPECT_EQ(origin(forms[2]), BPoint(88, 88));
    forms[0]->PostMessage(B_QUIT_REQUESTED);
    // The first form must be really gone before the next is made, or its place would still count
    // as taken. The forms at 64 and 88 stay open, so the new one must take the freed place, not
    // the end of the cascade.
    ASSERT_TRUE(WaitGone(forms[0]));
    auto* again = new CountingForm;
    again->Show();
    ASSERT_TRUE(WaitIdle(again));
    EXPECT_EQ(origin(again), BPoint(40, 40));
}
