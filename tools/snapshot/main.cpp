// brisvane-snapshot: starts Brisvane on the headless display and writes the
// main window as it first appears to a PNG file (the README's screenshot).
//   brisvane-snapshot <out.png>
#include "Brisvane.h"
#include "Form1.h"

#include <HeadlessDisplay.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // An option is never taken for the output file ("--help" would otherwise become one).
    if (argc != 2 || argv[1][0] == '-') {
        bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
        std::fprintf(help ? stdout : stderr, "usage: %s <out.png>\n", argv[0]);
        return help ? 0 : 2;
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
