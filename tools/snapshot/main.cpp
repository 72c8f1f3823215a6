// brisvane-snapshot: starts Brisvane on the headless display and writes the
// main window as it first appears to a PNG file (the README's screenshot).
//   brisvane-snapshot <out.png>
#include "Brisvane.h"
#include "Form1.h"

#include <HeadlessDisplay.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out.png>\n", argv[0]);
        return 2;
    }
    using namespace kit::headless;
    TestApp app([] { return new TBrisvane; });
    TForm1* form = nullptr;
    for (BWindow* w : Windows()) {
        if ((form = dynamic_cast<TForm1*>(w)) != nullptr)
            break;
    }
    if (form == nullptr || !WaitIdle(form) || Snapshot(form, argv[1]) != B_OK) {
        std::fprintf(stderr, "%s: cannot take the snapshot\n", argv[0]);
        return 1;
    }
    return 0;
}
