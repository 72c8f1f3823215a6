// The gallery window: one of every control of the kit in one window, for
// people to look at and for the tests (a snapshot on the headless display,
// a click and a menu pick under a real X server). Each action prints one line
// to standard output ("button: Push", "menu: Open", "check: TCP 1").
// Header only, so that a test can build the same window without a library.
#pragma once

#include <Application.h>
#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <ListView.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <ScrollView.h>
#include <StatusBar.h>
#include <StringItem.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>

#include <cstdio>
#include <string>

namespace gallery {

// The constructor builds the whole view tree, and nearly every control in it gets a message from
// Action that holds one of these codes and a "name" string. Controls and menu items send to their
// window by default, so a click, edit or menu pick arrives in MessageReceived, which picks the
// case by code and prints the name. Choosing Quit posts a quit request back to the window, and
// QuitRequested then decides whether the application ends too. The list is the one view kept in a
// field, because the destructor has to free its rows.
enum : uint32 {
    kButton = B_FOURCC('g', 'B', 'T', 'N'),
    kCheck = B_FOURCC('g', 'C', 'H', 'K'),
    kMenu = B_FOURCC('g', 'M', 'N', 'U'),
    kText = B_FOURCC('g', 'T', 'X', 'T'),
};

// Where things are, in window coordinates, for the tests.
inline constexpr BRect kPushButton(20, 62, 110, 87);
// Repeats the frame given to the menu bar in the constructor; change both together.
inline constexpr BRect kMenuBarFrame(0, 0, 729, 19);

class GalleryWindow : public BWindow {
public:
    // Pass false for quitAppOnClose to close the window while the application keeps running.
    // Rectangles include both edges, so a width of 729 covers 730 pixels.
    explicit GalleryWindow(BPoint where = BPoint(100, 100), bool quitAppOnClose = true)
        : BWindow(BRect(where.x, where.y, where.x + 729, where.y + 399), "Kit Gallery", B_TITLED_WINDOW,
                  B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
          fQuitApp(quitAppOnClose)
    {
        auto* bar = new BMenuBar(BRect(0, 0, 729, 19), "menubar");
        auto* file = new BMenu("File");
        file->AddItem(Item("New", 'N'));
        file->AddItem(Item("Open", 'O'));
        file->AddSeparatorItem();
        // Nothing in this class toggles the mark: picking the item prints its line and leaves the
        // mark as set here.
        BMenuItem* marked = Item("Show Grid");
        marked->SetMarked(true);
        file->AddItem(marked);
        BMenuItem* disabled = Item("Print");
        disabled->SetEnabled(false);
        file->AddItem(disabled);
        file->AddSeparatorItem();
        file->AddItem(Item("Quit", 'Q'));
        bar->AddItem(file);
        auto* edit = new BMenu("Edit");
        edit->AddItem(Item("Cut", 'X'));
        edit->AddItem(Item("Copy", 'C'));
        edit->AddItem(Item("Paste", 'V'));
        bar->AddItem(edit);
        auto* help = new BMenu("Help");
        help->AddItem(Item("About"));
        bar->AddItem(help);
        AddChild(bar);
        SetKeyMenuBar(bar);

        // The panel starts right below the menu bar, whose last row is 19. The boxes are placed in
        // panel coordinates, so a y in the panel is 20 less than the same y in the window.
        auto* panel = new BView(BRect(0, 20, 729, 399), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
        panel->SetViewColor(B_PANEL_GREY);
        AddChild(panel);

        // Buttons in a fancy box.
        auto* buttons = new BBox(BRect(10, 8, 230, 110), "buttons");
        buttons->SetLabel("Buttons");
        panel->AddChild(buttons);
        // kPushButton is this frame in window coordinates. Left is 10 for the box plus 10, so 20;
        // top is 20 for the panel, 8 for the box and 34, so 62. The right and bottom edges give
        // 110 and 87 the same way. Moving the button, its box or the panel means changing that
        // constant.
        buttons->AddChild(new BButton(BRect(10, 34, 100, 59), "push", "Push", Action(kButton, "Push")));
        auto* ok = new BButton(BRect(115, 31, 205, 62), "ok", "Default", Action(kButton, "Default"));
        buttons->AddChild(ok);
        // Comes after AddChild, when the button already belongs to the window whose default button
        // it becomes.
        ok->MakeDefault(true);
        auto* off = new BButton(BRect(10, 66, 100, 91), "off", "Disabled", Action(kButton, "Disabled"));
        off->SetEnabled(false);
        buttons->AddChild(off);

        // Check boxes in a plain box.
        auto* checks = new BBox(BRect(10, 120, 230, 220), "checks", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW,
                                B_PLAIN_BORDER);
        checks->SetLabel("Protocols");
        panel->AddChild(checks);
        auto* tcp = new BCheckBox(BRect(10, 20, 100, 38), "tcp", "TCP", Action(kCheck, "TCP"));
        // Setting the value from code does not send the message, so nothing is printed here. The
        // first click turns the box off and prints "check: TCP 0".
        tcp->SetValue(B_CONTROL_ON);
        checks->AddChild(tcp);
        checks->AddChild(new BCheckBox(BRect(10, 42, 100, 60), "udp", "UDP", Action(kCheck, "UDP")));
        auto* icmp = new BCheckBox(BRect(10, 64, 150, 82), "icmp", "ICMP (disabled)", Action(kCheck, "ICMP"));
        icmp->SetEnabled(false);
        checks->AddChild(icmp);
        checks->AddChild(new BCheckBox(BRect(110, 20, 210, 38), "raw", "Raw", Action(kCheck, "Raw")));

        // Status bars.
        auto* bars = new BBox(BRect(10, 230, 230, 370), "bars");
        bars->SetLabel("Alerts (Last 5 hours)");
        panel->AddChild(bars);
        const float values[] = {75, 30, 0};
        const rgb_color colours[] = {{255, 100, 100, 0}, {119, 150, 255, 0}, {119, 150, 255, 0}};
        const char* labels[] = {"10 PM", "11 PM", "12 AM"};
        const char* trailing[] = {"(75.00%)  75", "(30.00%)  30", "(0.00%)   0"};
        // The bars are 40 pixels apart: the last, with i = 2, runs from 96 to 130 and still fits
        // in the box, which is 140 high.
        for (int i = 0; i < 3; i++) {
            auto* bar = new BStatusBar(BRect(10, 16 + 40 * i, 205, 50 + 40 * i), "bar");
            bar->SetBarHeight(16);
            bar->SetBarColor(colours[i]);
            // Update adds to the current value. A new bar starts at 0 with a maximum of 100, so
            // each number is the percentage filled.
            bar->Update(values[i], labels[i], trailing[i]);
            bars->AddChild(bar);
        }

        // Text: fields, a password, an editor and string views.
        auto* text = new BBox(BRect(240, 8, 550, 370), "text");
        text->SetLabel("Text");
        panel->AddChild(text);
        auto* server = new BTextControl(BRect(10, 20, 295, 39), "server", "Server", "localhost",
                                        Action(kText, "Server"));
        // The divider is the x where the label ends and the field begins. Server and Password
        // share 70 so that their fields line up.
        server->SetDivider(70);
        text->AddChild(server);
        auto* password = new BTextControl(BRect(10, 46, 295, 65), "password", "Password", "secret",
                                          Action(kText, "Password"));
        password->SetDivider(70);
        password->TextView()->HideTyping(true);
        text->AddChild(password);
        auto* rows = new BTextControl(BRect(10, 72, 150, 91), "rows", "Last", "100", Action(kText, "Last"));
        rows->SetDivider(35);
        text->AddChild(rows);

        // The second rectangle is the text area in the editor's own coordinates. The view is 266
        // wide and 111 high, so 4 to 262 and 4 to 107 leave a margin of 4 on each side.
        auto* editor = new BTextView(BRect(12, 102, 278, 213), "editor", BRect(4, 4, 262, 107), B_FOLLOW_NONE,
                                     B_WILL_DRAW | B_NAVIGABLE);
        // The space after \xff also ends the escape: a hex digit placed there would be read as
        // part of it.
        editor->SetText("A multi-line text view.\nIt wraps long lines at the edge of its text rectangle, "
                        "keeps UTF-8 whole (Grüße, 東京) and shows bad bytes as \xff replacement marks.\n"
                        "More lines scroll.\nAnd more.");
        // The scroll view takes the editor as its child and sizes itself around it, so the editor
        // must not be added to the box as well.
        text->AddChild(new BScrollView("editorscroll", editor, B_FOLLOW_NONE, 0, false, true));

        auto* left = new BStringView(BRect(10, 225, 295, 240), "left", "String view, aligned left");
        text->AddChild(left);
        auto* centre = new BStringView(BRect(10, 245, 295, 260), "centre", "centred");
        centre->SetAlignment(B_ALIGN_CENTER);
        text->AddChild(centre);
        auto* right = new BStringView(BRect(10, 265, 295, 280), "right", "and right");
        right->SetAlignment(B_ALIGN_RIGHT);
        text->AddChild(right);
        auto* big = new BStringView(BRect(10, 285, 295, 315), "big", "Brisvane by Ostrand");
        // Works on a copy, so the new size does not touch the shared bold font.
        BFont font(be_bold_font);
        font.SetSize(20);
        big->SetFont(&font);
        big->SetHighColor(0, 0, 255, 0);
        text->AddChild(big);

        auto* none = new BBox(BRect(10, 322, 295, 350), "none", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW, B_NO_BORDER);
        none->SetLabel("A box without a border");
        text->AddChild(none);

        // Lists: a list view in a scroll view.
        auto* lists = new BBox(BRect(560, 8, 720, 370), "lists");
        lists->SetLabel("Lists");
        panel->AddChild(lists);
        // Kept in fList as well, for the destructor.
        auto* list = fList = new BListView(BRect(12, 22, 132, 338), "list");
        const char* sources[] = {"10.0.0.1",      "10.0.0.7",   "192.168.1.2", "192.168.1.5", "172.16.4.20",
                                 "172.16.4.21",   "10.1.2.3",   "10.9.8.7",    "192.168.7.1", "203.0.113.9",
                                 "198.51.100.4",  "192.0.2.44", "10.10.10.10", "10.20.30.40", "172.31.0.1",
                                 "192.168.100.1", "10.0.5.5",   "10.0.6.6",    "10.0.7.7",    "10.0.8.8",
                                 "10.0.9.9",      "10.0.10.10"};
        for (const char* source : sources)
            list->AddItem(new BStringItem(source));
        // Rows count from 0, so this selects the third source.
        list->Select(2);
        lists->AddChild(new BScrollView("listscroll", list, B_FOLLOW_NONE, 0, false, true));
    }

    // Runs before the base class destroys the views, so fList still points to a live list. Taking
    // rows from the end avoids shifting the rest.
    ~GalleryWindow() override
    {
        // A list view leaves its rows to their owner.
        while (fList && fList->CountItems() > 0)
            delete fList->RemoveItem(fList->CountItems() - 1);
    }

    // Returning true lets the window close. The application is asked to quit by a posted message,
    // so this call does not wait for it.
    bool QuitRequested() override
    {
        if (fQuitApp && be_app)
            be_app->PostMessage(B_QUIT_REQUESTED);
        return true;
    }

    // The name points into the message's own data, so it must not be kept after this call.
    void MessageReceived(BMessage* message) override
    {
        const char* name = "";
        message->FindString("name", &name);
        switch (message->what) {
        case kButton: Print("button: %s\n", name); break;
        // The control adds itself to its message as "source". Its value is already the new one
        // here, 1 for on and 0 for off; -1 stands for a message without a source.
        case kCheck: {
            void* source = nullptr;
            message->FindPointer("source", &source);
            Print("check: %s %d\n", name, source ? int(static_cast<BCheckBox*>(source)->Value()) : -1);
            break;
        }
        case kText: {
            void* source = nullptr;
            message->FindPointer("source", &source);
            Print("text: %s %s\n", name, source ? static_cast<BTextControl*>(source)->Text() : "");
            break;
        }
        case kMenu:
            Print("menu: %s\n", name);
            // Matched by label, so renaming the menu item breaks this test. The comparison needs
            // std::string, since == on two char pointers would compare addresses.
            if (std::string(name) == "Quit")
                PostMessage(B_QUIT_REQUESTED);
            break;
        default: BWindow::MessageReceived(message);
        }
    }

private:
    // The control or menu item that receives the message owns and deletes it. The name is the text
    // printed, which is separate from the view's name: "Push" here, "push" for the view.
    static BMessage* Action(uint32 what, const char* name)
    {
        auto* message = new BMessage(what);
        message->AddString("name", name);
        return message;
    }
    // The label doubles as the name in the message. Without a shortcut the modifiers are 0 too.
    static BMenuItem* Item(const char* label, char shortcut = 0)
    {
        return new BMenuItem(label, Action(kMenu, label), shortcut, shortcut ? uint32(B_COMMAND_KEY) : 0u);
    }
    // Flushes each line because output to a pipe is buffered in blocks, and a reader would
    // otherwise wait for it. The arguments must match the format.
    template <class... A> static void Print(const char* format, A... args)
    {
        std::printf(format, args...);
        std::fflush(stdout);
    }

    bool fQuitApp;
    // The view tree owns the list; this pointer only borrows it.
    BListView* fList = nullptr;
};

} // namespace gallery
