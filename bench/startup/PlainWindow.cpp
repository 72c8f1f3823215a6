// Start-up baseline: one headless window with one view that fills it grey, drawn once.
#include "FirstFrame.h"

#include <View.h>

namespace {

class Plain : public BView {
public:
    explicit Plain(BRect frame) : BView(frame, "plain", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
    {
        SetViewColor(216, 216, 216);
    }
};

} // namespace

int main()
{
    bench::Times times;
    times.main = bench::Now();
    kit::headless::TestApp app("application/x-vnd.brisvane-bench-plain");
    auto* window = new BWindow(BRect(100, 100, 890, 707), "Plain", B_TITLED_WINDOW, 0);
    window->AddChild(new Plain(window->Bounds()));
    window->Show();
    bench::ReportFirstFrame(window, times);
}
