// Start-up of the program itself: the application object builds and shows the main
// window, as main does; the first frame of that window ends the measurement.
#include "Brisvane.h"
#include "FirstFrame.h"
#include "Form1.h"

int main()
{
    bench::Times times;
    times.main = bench::Now();
    TBrisvane* application = nullptr;
    kit::headless::TestApp app([&]() -> BApplication* { return application = new TBrisvane; });
    bench::ReportFirstFrame(application->MainForm(), times);
}
