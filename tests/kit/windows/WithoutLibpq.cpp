// The main window when libpq cannot be loaded (the test runs with a library path whose
// libpq.so.5 is an empty file): a failed attempt is still an attempt. The title is extended
// once, Refresh runs its three queries and reports each failure, and Quit ends the attempt.
#include "Form1.h"
#include "TTextControl.h"
#include "TTextView.h"

#include <ColumnListView.h>
#include <HeadlessDisplay.h>

#include <gtest/gtest.h>

#include <string>

using namespace kit::headless;

namespace {

class WithoutLibpq : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TForm1;
        form->Show();
        ASSERT_TRUE(WaitIdle(form));
    }
    void TearDown() override
    {
        if (IsAlive(form)) {
            RunLockedVoid(form, [&] { form->mQuitInvoked(); });
            WaitGone(form);
        }
    }
    std::string Title()
    {
        return RunLocked(form, [&] { return std::string(form->Title()); });
    }
    std::string Status()
    {
        return RunLocked(form, [&] { return std::string(form->tvStatus->Text()); });
    }

    TestApp app;
    TForm1* form = nullptr;
};

} // namespace

TEST_F(WithoutLibpq, EveryConnectSaysWhyAndOnlyTheFirstExtendsTheTitle)
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        RunLockedVoid(form, [&] { form->cbConnectInvoked(); });
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Title(), "Brisvane 0.05 - localhost") << "attempt " << attempt;
        EXPECT_TRUE(err.starts_with("Connection to database 'snort' failed.\ncould not load libpq.so.5: "))
            << "attempt " << attempt << ": " << err;
        EXPECT_TRUE(err.ends_with("\n")) << err;
        EXPECT_EQ(out, "") << "attempt " << attempt;
        EXPECT_TRUE(Status().starts_with("Connection to database 'snort' failed. could not load libpq.so.5: "))
            << "attempt " << attempt << ": " << Status();
    }
}

TEST_F(WithoutLibpq, RefreshAfterTheAttemptReportsThreeFailuresAndEndsWithTheFirst)
{
    testing::internal::CaptureStderr();
    RunLockedVoid(form, [&] { form->cbConnectInvoked(); });
    testing::internal::GetCapturedStderr();

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    RunLockedVoid(form, [&] { form->cbRefreshInvoked(); });
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "SELECT command failed\nSELECT command failed\nSELECT command failed\n");
    // Top detections and the hourly counts, then the alert list with its query text.
    const std::string fatal = "The message was PGRES_FATAL_ERROR ok\n";
    EXPECT_TRUE(out.starts_with(fatal + fatal + "The SQL was (SELECT")) << out;
    EXPECT_TRUE(out.ends_with(fatal)) << out;
    EXPECT_TRUE(Status().starts_with("PGRES_FATAL_ERROR: could not load libpq.so.5: ")) << Status();
    RunLockedVoid(form, [&] {
        EXPECT_EQ(form->clvTop->CountItems(), 0);
        EXPECT_EQ(form->clvAlerts->CountItems(), 0);
    });

    // Quit ends the attempt.
    RunLockedVoid(form, [&] { form->mQuitInvoked(); });
    EXPECT_EQ(conn, nullptr);
    ASSERT_TRUE(WaitGone(form));
}
