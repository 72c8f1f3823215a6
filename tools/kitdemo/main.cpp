// kitdemo: a real window with a few views that react to the mouse and the keyboard.
//   kitdemo            (BRISVANE_DISPLAY=headless kitdemo --snapshot out.png writes one frame and exits)
// Tiles light up while the pointer is over them and count clicks; the box can be dragged; the text line
// shows the last key typed; Tab moves the focus between the tiles.
#include <Application.h>
#include <HeadlessDisplay.h>
#include <View.h>
#include <Window.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Draws a small window whose views keep their state in fields: the mouse hooks change a field and
// call Invalidate, and a later Draw paints from it. DemoWindow places the tiles, the drag box and
// the status line on one grey back view, and turns key messages that reach it into status text.
// With a snapshot path, main runs the same window on the headless display and writes one picture;
// otherwise it enters the event loop.
class Tile : public BView {
public:
    Tile(BRect frame, const char* name, rgb_color color)
        : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE), fColor(color)
    {
        // Draw leaves the corners outside the rounded shape unpainted, so the view must not fill
        // them with a colour of its own.
        SetViewColor(B_TRANSPARENT_COLOR);
    }

    void Draw(BRect) override
    {
        BRect r = Bounds();
        SetHighColor(fInside ? tint_color(fColor, B_LIGHTEN_1_TINT) : fColor);
        FillRoundRect(r, 6, 6);
        SetHighColor(fPressed ? make_color(255, 255, 255) : make_color(40, 40, 40));
        StrokeRoundRect(r, 6, 6);
        if (IsFocus()) {
            SetHighColor(B_FOCUS_BLUE);
            StrokeRect(r.InsetByCopy(4, 4));
        }
        char text[64];
        // Cuts a long name to fit the 63 characters and the closing zero.
        std::snprintf(text, sizeof text, "%s: %d", Name(), fClicks);
        SetHighColor(0, 0, 0);
        SetFont(be_bold_font);
        // The y is the text baseline. For a tile of height 59 it is 59 / 2 + 5 = 34.5, just below
        // the middle, so the letters look centred.
        DrawString(text, BPoint(10, r.Height() / 2 + 5));
    }

    // Moves arrive in a stream, so the tile redraws only when the pointer crosses its edge.
    void MouseMoved(BPoint, uint32 transit, const BMessage*) override
    {
        bool inside = transit == B_ENTERED_VIEW || transit == B_INSIDE_VIEW;
        if (inside != fInside) {
            fInside = inside;
            Invalidate();
        }
    }

    void MouseDown(BPoint) override
    {
        fPressed = true;
        MakeFocus(true);
        Invalidate();
    }

    // A click counts only if the press began on this tile and the release is inside it; dragging
    // off first cancels it.
    void MouseUp(BPoint where) override
    {
        if (fPressed && Bounds().Contains(where))
            fClicks++;
        fPressed = false;
        Invalidate();
    }

    // Draw asks IsFocus for the focus ring, so the base class must record the change before the
    // redraw. MouseDown comes through here too.
    void MakeFocus(bool focus) override
    {
        BView::MakeFocus(focus);
        Invalidate();
    }

private:
    rgb_color fColor;
    bool fInside = false;
    bool fPressed = false;
    int fClicks = 0;
};

class DragBox : public BView {
public:
    explicit DragBox(BRect frame) : BView(frame, "drag", B_FOLLOW_NONE, B_WILL_DRAW)
    {
        SetViewColor(B_TRANSPARENT_COLOR);
    }
    void Draw(BRect) override
    {
        SetHighColor(fDragging ? make_color(230, 120, 40) : make_color(90, 140, 200));
        FillEllipse(Bounds());
        SetHighColor(0, 0, 0);
        StrokeEllipse(Bounds());
    }
    void MouseDown(BPoint where) override
    {
        fDragging = true;
        fGrab = where;
        Invalidate();
    }
    // The point is in the box's own coordinates, which move along with it, so fGrab stays fixed
    // during a drag. Grabbed at (10, 10) with the pointer now at (13, 10), the box moves by 3 and
    // the pointer is at (10, 10) again.
    void MouseMoved(BPoint where, uint32, const BMessage*) override
    {
        if (fDragging)
            MoveBy(where.x - fGrab.x, where.y - fGrab.y);
    }
    void MouseUp(BPoint) override
    {
        fDragging = false;
        Invalidate();
    }

private:
    bool fDragging = false;
    BPoint fGrab;
};

class Status : public BView {
public:
    // The line along the top spans the whole width, so a resize must redraw the full view.
    explicit Status(BRect frame)
        : BView(frame, "status", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE)
    {
        SetViewColor(255, 255, 255);
    }
    void Draw(BRect) override
    {
        SetHighColor(0, 0, 0);
        DrawString(fText.c_str(), BPoint(6, 16));
        SetHighColor(128, 128, 128);
        StrokeLine(BPoint(0, 0), BPoint(Bounds().right, 0));
    }
    void SetText(const std::string& text)
    {
        fText = text;
        Invalidate();
    }

private:
    std::string fText = "Move, click and drag; type a key.";
};

class DemoWindow : public BWindow {
public:
    // The quit flag ends the application when the window closes, so the class needs no
    // QuitRequested of its own.
    DemoWindow()
        : BWindow(BRect(100, 100, 499, 379), "Kit demo", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
                  B_QUIT_ON_WINDOW_CLOSE)
    {
        auto* back = new BView(Bounds(), "back", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
        back->SetViewColor(B_PANEL_GREY);
        AddChild(back);
        back->AddChild(new Tile(BRect(20, 20, 139, 79), "Red", make_color(220, 90, 90)));
        back->AddChild(new Tile(BRect(150, 20, 269, 79), "Green", make_color(90, 200, 110)));
        back->AddChild(new Tile(BRect(280, 20, 379, 79), "Blue", make_color(110, 130, 230)));
        back->AddChild(new DragBox(BRect(40, 110, 109, 179)));
        // Covers the bottom 25 rows, 255 to 279, of the window.
        fStatus = new Status(BRect(0, 255, 399, 279));
        back->AddChild(fStatus);
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->what == B_KEY_DOWN) {
            const char* bytes = message->GetString("bytes", "");
            // A single byte below 32, such as 10 for Enter, has no visible form and shows as
            // "(control)". A letter of two or more UTF-8 bytes is shown whole.
            fStatus->SetText(std::string("Key: ") + (std::strlen(bytes) == 1 && bytes[0] < 32 ? "(control)" : bytes));
            return;
        }
        BWindow::MessageReceived(message);
    }

private:
    Status* fStatus;
};

} // namespace

int main(int argc, char** argv)
{
    const char* snapshot = nullptr;
    // Stops one short of the end so that argv[i + 1] is always an argument. If the option is
    // repeated, the last path wins.
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], "--snapshot") == 0)
            snapshot = argv[i + 1];
    if (snapshot != nullptr) {
        kit::headless::TestApp app("application/x-vnd.brisvane-kitdemo");
        auto* window = new DemoWindow;
        window->Show();
        // This point lies inside the Red tile, so the picture shows it lit.
        kit::headless::MouseMove(window, BPoint(60, 40));
        // The snapshot is taken only once the window is idle, after pending drawing; failure of
        // either step gives exit status 1.
        bool ok = kit::headless::WaitIdle(window) && kit::headless::Snapshot(window, snapshot) == B_OK;
        return ok ? 0 : 1;
    }
    // The application object must exist before a window is made.
    BApplication app("application/x-vnd.brisvane-kitdemo");
    (new DemoWindow)->Show();
    app.Run();
    return 0;
}
