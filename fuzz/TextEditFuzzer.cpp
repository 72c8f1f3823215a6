// The text view's editing under random key sequences: typed characters (also
// multi-byte and invalid UTF-8 ones), Backspace, Delete, arrows, Home/End, Page
// Up/Down and Enter with and without Shift, Ctrl-A/X/C/V, inserts and deletes
// and selections at any offset, hidden typing and a byte limit. After every
// step the selection lies within the text, and a text that only ever received
// valid UTF-8 stays valid UTF-8 with the selection on character boundaries.
// A run of plain typing, Backspace and left/right arrows is also checked
// against a simple model of the text and the caret.
#include "FuzzCheck.h"

#include <Clipboard.h>
#include <HeadlessDisplay.h>
#include <InterfaceDefs.h>
#include <TextView.h>
#include <Window.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

using namespace kit::headless;

namespace {

TestApp* gApp;
BWindow* gWindow;
BTextView* gView;

bool ValidUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            unsigned char d = s[i + k];
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

bool OnBoundary(const std::string& s, int32 offset)
{
    return offset <= 0 || offset >= int32(s.size()) || (static_cast<unsigned char>(s[offset]) & 0xC0) != 0x80;
}

// Reads the input as a little program.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int32 Int() { return int32(int8_t(Byte())) * 7 + int32(Byte()) % 7; }
};

// The display takes the modifiers asynchronously; wait until they hold, so that
// the next key sees them.
void SetMods(uint32 mods)
{
    const uint32 mask = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY;
    SetModifiers(mods);
    for (int spins = 0; (modifiers() & mask) != mods && spins < 10000000; ++spins)
        std::this_thread::yield();
    FUZZ_CHECK((modifiers() & mask) == mods);
}

const char kSpecial[] = {B_BACKSPACE, B_DELETE, B_LEFT_ARROW, B_RIGHT_ARROW, B_UP_ARROW, B_DOWN_ARROW,
                         B_HOME,      B_END,    B_PAGE_UP,    B_PAGE_DOWN,   B_ENTER,    B_TAB};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gApp = new TestApp();
    gWindow = new BWindow(BRect(10, 10, 309, 109), "fuzz", B_TITLED_WINDOW, 0);
    gView = new BTextView(BRect(0, 0, 299, 99), "text", BRect(4, 4, 295, 95), B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE);
    gWindow->AddChild(gView);
    gWindow->Lock();
    gView->MakeFocus(true);
    gWindow->Unlock();
    return 0;
}

// Copy and paste double the text at each round, so a few bytes of input could ask for gigabytes;
// this cap (well past the long-paragraph threshold) keeps each input's work bounded.
constexpr int32 kMaxText = 1 << 16;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    gWindow->Lock();
    SetMods(0);
    gView->SetMaxBytes(kMaxText);
    gView->HideTyping(false);
    gView->SetText("");
    be_clipboard->SetText("");

    bool rawBytes = false; // whether bytes that may not be UTF-8 went in
    bool simple = true;    // only typing, Backspace and left/right so far
    std::string model;     // the model of a simple run
    size_t caret = 0;
    uint32 modifiers = 0;

    while (in.More()) {
        uint8_t op = in.Byte();
        if (op < 0x5F) {
            // A printable ASCII character (0x20 to 0x7E).
            char c[2] = {char(0x20 + op), 0};
            gView->KeyDown(c, 1);
            if (modifiers == 0)
                model.insert(caret++, 1, c[0]);
            else
                simple = false; // a shortcut, or a character typed with Shift
        } else if (op < 0x5F + sizeof kSpecial) {
            char key[2] = {kSpecial[op - 0x5F], 0};
            gView->KeyDown(key, 1);
            if (modifiers != 0) {
                simple = false;
            } else if (key[0] == B_BACKSPACE) {
                if (caret > 0)
                    model.erase(--caret, 1);
            } else if (key[0] == B_LEFT_ARROW) {
                caret -= caret > 0;
            } else if (key[0] == B_RIGHT_ARROW) {
                caret += caret < model.size();
            } else {
                simple = false;
            }
        } else {
            simple = false;
            switch (op % 12) {
            case 0: { // one key of up to four bytes, as a keyboard could send them
                char bytes[5] = {};
                int n = 1 + in.Byte() % 4;
                for (int k = 0; k < n; ++k)
                    bytes[k] = char(in.Byte() | 0x80);
                rawBytes = rawBytes || !ValidUtf8(bytes);
                gView->KeyDown(bytes, n);
                break;
            }
            case 1:
                modifiers ^= B_SHIFT_KEY;
                SetMods(modifiers);
                break;
            case 2:
                modifiers ^= B_COMMAND_KEY | B_CONTROL_KEY;
                SetMods(modifiers);
                break;
            case 3: { // raw bytes inserted at an offset, NUL bytes included
                int n = in.Byte() % 8;
                std::string bytes;
                for (int k = 0; k < n; ++k)
                    bytes += char(in.Byte());
                rawBytes = rawBytes || !ValidUtf8(bytes);
                int32 at = in.Int();
                if (!rawBytes && !OnBoundary(gView->Text(), at))
                    rawBytes = true; // splitting a character is the caller's doing
                gView->Insert(at, bytes.data(), int32(bytes.size()));
                break;
            }
            case 4: {
                int32 a = in.Int();
                int32 b = in.Int();
                gView->Select(a, b);
                break;
            }
            case 5: {
                int32 a = in.Int();
                int32 b = in.Int();
                gView->Delete(a, b);
                rawBytes = rawBytes || !OnBoundary(gView->Text(), a);
                break;
            }
            case 6: gView->Cut(be_clipboard); break;
            case 7: gView->Copy(be_clipboard); break;
            case 8: gView->Paste(be_clipboard); break;
            case 9: gView->HideTyping(!gView->IsTypingHidden()); break;
            case 10: gView->SetMaxBytes(in.Byte() % 16 == 0 ? 4 : kMaxText); break;
            case 11: { // geometry queries at any point
                BPoint p(float(in.Int()), float(in.Int()));
                int32 off = gView->OffsetAt(p);
                FUZZ_CHECK(off >= 0 && off <= gView->TextLength());
                float h = 0;
                gView->PointAt(in.Int(), &h);
                FUZZ_CHECK(h >= 0);
                gView->ScrollToOffset(in.Int());
                break;
            }
            }
        }

        std::string text(gView->Text(), gView->TextLength());
        int32 start = -1, finish = -1;
        gView->GetSelection(&start, &finish);
        FUZZ_CHECK(0 <= start && start <= finish && finish <= gView->TextLength());
        FUZZ_CHECK(gView->CountLines() >= 1);
        if (!rawBytes) {
            FUZZ_CHECK(ValidUtf8(text));
            FUZZ_CHECK(OnBoundary(text, start) && OnBoundary(text, finish));
        }
        if (simple) {
            if (text != model)
                std::fprintf(stderr, "after op 0x%02x: text \"%s\", model \"%s\"\n", op, text.c_str(), model.c_str());
            FUZZ_CHECK(text == model);
            FUZZ_CHECK(start == finish && size_t(start) == caret);
        }
    }
    SetMods(0);
    gWindow->Unlock();
    return 0;
}
