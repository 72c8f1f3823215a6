// Drawing random bytes as text: a string view and a multi-line text view are
// given the bytes and a frame is drawn. Bytes that are not valid UTF-8 must be
// drawn without harm, and the stored text must stay exactly what was given.
#include "FuzzCheck.h"

#include <HeadlessDisplay.h>
#include <StringView.h>
#include <TextView.h>
#include <Window.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace kit::headless;

namespace {

TestApp* gApp;
BWindow* gWindow;
BStringView* gLabel;
BTextView* gText;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gApp = new TestApp();
    gWindow = new BWindow(BRect(10, 10, 409, 209), "draw", B_TITLED_WINDOW, 0);
    gLabel = new BStringView(BRect(0, 0, 399, 24), "label", "");
    gText = new BTextView(BRect(0, 30, 399, 199), "text", BRect(4, 4, 395, 165), B_FOLLOW_ALL, B_WILL_DRAW);
    gWindow->AddChild(gLabel);
    gWindow->AddChild(gText);
    gWindow->Show();
    WaitIdle(gWindow);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both views keep text as a C string: it ends at the first NUL, whatever length
    // the text view is given.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string cString = bytes.c_str();
    int64 frames = FrameCount(gWindow);
    bool same = RunLocked(gWindow, [&] {
        gLabel->SetText(cString.c_str());
        gText->SetText(bytes.data(), int32(bytes.size()));
        gLabel->Invalidate();
        gText->Invalidate();
        return true;
    });
    FUZZ_CHECK(same);
    FUZZ_CHECK(WaitIdle(gWindow));
    FUZZ_CHECK(FrameCount(gWindow) > frames);
    RunLocked(gWindow, [&] {
        FUZZ_CHECK(cString == gLabel->Text());
        FUZZ_CHECK(std::string(gText->Text(), gText->TextLength()) == cString);
        return true;
    });
    return 0;
}
