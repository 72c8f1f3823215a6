// The rows' context menus under a real X server: the secondary button on the main window's newest
// alert and a click on "Source A.B.C.D" open that source's window; Shift+F10 on its newest alert
// and the keys walk to "Signature …", which opens the alert's signature window; the Menu key and
// "Copy Row" put the row on the clipboard and the primary selection (read with xclip).
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <regex>

using namespace e2e;
namespace L = e2e::layout;

namespace {

// The main window's newest alert, in its Description column; a source window's newest alert (below
// its menu bar and names line).
constexpr std::pair<int, int> kMainFirstAlert{L::kAlertList.left + 100, L::kAlertList.top + 30};
constexpr std::pair<int, int> kSourceFirstAlert{170, 95};
// A menu opened by the pointer has its items below it, each 20 pixels high inside a 2-pixel
// border: the second item's middle.
constexpr std::pair<int, int> kSecondItem{40, 2 + 20 + 10};

class ContextMenuJourney : public journey::Journey {
protected:
    // Waits until a menu has opened below and to the right of a window's point.
    bool MenuOpened(const Image& before, const std::string& window, std::pair<int, int> at)
    {
        auto origin = x.WindowOrigin(window);
        if (!origin)
            return false;
        const int left = origin->first + at.first, top = origin->second + at.second;
        return x.WaitForChange(before, {left, top, left + 120, top + 80}, 10s, 300);
    }
};

TEST_F(ContextMenuJourney, FromTheAlertListToASourceAndItsSignatureAndCopyARow)
{
    const std::unique_ptr<Brisvane> started = StartConnected();
    ASSERT_TRUE(started);
    Brisvane& app = *started;
    Process& p = app.Proc();
    const size_t out = p.Mark(Process::Out);
    const size_t err = p.Mark(Process::Err);

    // By the mouse: the secondary button on the newest alert, then "Source A.B.C.D".
    Image before = x.Screenshot();
    ClickIn(app.WindowId(), kMainFirstAlert, 1, 3);
    ASSERT_TRUE(MenuOpened(before, app.WindowId(), kMainFirstAlert)) << "no menu opened";
    x.SavePng(ArtifactDir() + "/context-1-menu.png");
    ClickIn(app.WindowId(), {kMainFirstAlert.first + kSecondItem.first, kMainFirstAlert.second + kSecondItem.second});
    const std::string source = Opened("^Source 192\\.168\\.1\\.[0-6]$", kSourceFirstAlert, "context-2-source.png");
    ASSERT_FALSE(source.empty());

    // By the keys: Shift+F10 on the source's newest alert; Alert Details is highlighted, three
    // steps down stands "Signature …".
    ClickIn(source, kSourceFirstAlert);
    ASSERT_TRUE(x.WaitForFocus(source, 20s)) << "the source window never had the keyboard";
    before = x.Screenshot();
    x.Key("shift+F10");
    ASSERT_TRUE(MenuOpened(before, source, {20, kSourceFirstAlert.second})) << "Shift+F10 opened no menu";
    x.SavePng(ArtifactDir() + "/context-3-keys.png");
    x.Key("Down Down Down Return");
    auto signature = x.FindWindow("^Signature (1:1002|[0-9]+)$", 20s);
    ASSERT_TRUE(signature) << "the alert's signature window never opened";
    ASSERT_TRUE(x.WaitForFocus(*signature, 20s)) << "the signature window never had the keyboard";

    // The Menu key and "Copy Row" (the last item, one step up from the first): the row's cells,
    // tab-separated, on the clipboard and the primary selection.
    ASSERT_TRUE(RaiseUntilOnTop(source, kSourceFirstAlert)) << "the source window stayed below another";
    ASSERT_TRUE(WaitForRow(source, kSourceFirstAlert));
    ClickIn(source, kSourceFirstAlert);
    ASSERT_TRUE(x.WaitForFocus(source, 20s)) << "the source window never had the keyboard";
    before = x.Screenshot();
    x.Key("Menu");
    const bool opened = MenuOpened(before, source, {20, kSourceFirstAlert.second});
    x.SavePng(ArtifactDir() + "/context-4-menu-key.png");
    ASSERT_TRUE(opened) << "the Menu key opened no menu";
    x.Key("Up Return");
    const std::string address = x.WindowName(source).substr(std::string("Source ").size());
    const std::regex row("[0-9]+\t[^\t]+\t(TCP|UDP)\t" + std::regex_replace(address, std::regex("\\."), "\\.") +
                         "\t[0-9]+\t[0-9.]+\t[0-9]+\t[0-9: +-]+");
    std::string copied;
    EXPECT_TRUE(WaitUntil(
        [&] {
            copied = x.Selection("clipboard");
            return std::regex_match(copied, row);
        },
        10s, 100ms))
        << "clipboard: " << copied;
    EXPECT_EQ(x.Selection("primary"), copied) << "the primary selection holds the row too";

    EXPECT_EQ(p.Text(Process::Out).substr(out), "") << "the menus print nothing";
    EXPECT_EQ(p.Text(Process::Err).substr(err), "");
}

} // namespace
