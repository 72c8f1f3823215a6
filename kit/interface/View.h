// BView: a rectangle of a window that draws itself and takes input.
//
// Coordinates: Frame() is in the parent's coordinate system, Bounds() in the view's own, whose left-top is
// the scroll origin (0, 0 until ScrollTo/ScrollBy). Rects are inclusive (see Rect.h).
//
// Threads: once the window runs, every hook is called in the window's thread with the window locked, and
// other threads must lock the window (LockLooper) before touching a view. AttachedToWindow and AllAttached
// run in the thread that adds the view (during a form's construction, before the window thread exists).
//
// Drawing: Invalidate records a rect; the window draws all invalidated areas once per turn of its loop,
// parents before children, each view clipped to its visible part; the view colour is filled first (unless
// it is B_TRANSPARENT_COLOR). Only views with B_WILL_DRAW get Draw. The drawing operations may be used in
// Draw and in any other hook of the window thread (then they draw straight into the window's frame, which is
// shown at the end of the turn); from any other thread they are a programming error (aborts in debug and
// sanitizer builds, ignored in release builds). Text is drawn as UTF-8; invalid bytes are drawn as
// replacement characters (the caller's text is not changed) and only as much as can be visible is laid out.
// One-pixel lines and rect outlines cover exactly the pixels of their inclusive coordinates.
//
// Show/Hide nest: each Hide must be undone by one Show. IsHidden is true while the view's own hide count is
// above zero or an ancestor view is hidden.
//
// Input: the window sends mouse messages to the view under the pointer (the topmost, last added child wins),
// except that the view that got a B_MOUSE_DOWN gets every move and the B_MOUSE_UP until all buttons are up
// (with transit B_INSIDE_VIEW/B_EXITED_VIEW/B_OUTSIDE_VIEW/B_ENTERED_VIEW relative to its bounds). Keys go
// to the focus view. B_MOUSE_WHEEL_CHANGED goes to the view under the pointer's MessageReceived; the default
// passes it on to the parent. Nothing gets focus just by being clicked: a view that wants it calls MakeFocus.
#pragma once

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Point.h>
#include <Rect.h>
#include <Region.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class BMessage;
class BScrollBar;
class BScrollView;
class BWindow;
typedef struct _cairo cairo_t;

class BView : public BHandler {
public:
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    // Deletes the children. A view still attached is removed from its parent first.
    ~BView() override;

    // Hooks.
    virtual void AttachedToWindow();
    virtual void AllAttached();
    virtual void DetachedFromWindow();
    virtual void AllDetached();
    virtual void Draw(BRect updateRect);
    virtual void DrawAfterChildren(BRect updateRect); // only with B_DRAW_ON_CHILDREN
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void KeyUp(const char* bytes, int32 numBytes);
    virtual void Pulse();                                       // with B_PULSE_NEEDED, at the window's pulse rate
    virtual void FrameMoved(BPoint newPosition);                // with B_FRAME_EVENTS
    virtual void FrameResized(float newWidth, float newHeight); // with B_FRAME_EVENTS
    virtual void TargetedByScrollView(BScrollView* scrollView);
    virtual void WindowActivated(bool active);
    void MessageReceived(BMessage* message) override;

    // Focus: MakeFocus(true) takes the window's keyboard focus (the previous focus view gets
    // MakeFocus(false)); MakeFocus(false) on the focus view leaves the window without one.
    virtual void MakeFocus(bool focus = true);
    // Kit: whether Tab stops at the view when it is B_NAVIGABLE. Views that do nothing with the keyboard
    // (boxes, status bars, string views) answer false, so no Tab stop ever shows no focus.
    virtual bool _TakesTabStop() const { return true; }
    bool IsFocus() const;

    // Tooltips: once the pointer rests on the view for half a second, the window shows the text that
    // GetToolTipAt gives for the point (view coordinates) in a box by the pointer; any key, click or
    // move to where the text differs takes it away. The default gives the text set with SetToolTip
    // ("" or null: none); views that cut their texts give a cut text whole.
    void SetToolTip(const char* text);
    const char* ToolTipText() const { return fToolTip.c_str(); }
    virtual bool GetToolTipAt(BPoint where, std::string* text);
    // Takes the window's tooltip away now, if it is this view's.
    void HideToolTip();

    // Hierarchy. AddChild appends the child (or puts it before `before`); with a window it is attached.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    bool RemoveSelf();
    BView* Parent() const; // null for a view added to the window itself
    BWindow* Window() const { return fWindow; }
    int32 CountChildren() const { return int32(fChildren.size()); }
    BView* ChildAt(int32 index) const;
    BView* NextSibling() const;
    BView* PreviousSibling() const;
    BView* FindView(const char* name) const; // this view or a descendant, depth first
    bool IsAncestorOf(const BView* view) const;

    // Geometry.
    BRect Frame() const { return fFrame; }
    BRect Bounds() const;
    void MoveBy(float dx, float dy);
    void MoveTo(BPoint where);
    void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
    void ResizeBy(float dw, float dh);
    void ResizeTo(float width, float height);
    virtual void ResizeToPreferred();
    virtual void GetPreferredSize(float* width, float* height);
    void ScrollBy(float dx, float dy);
    virtual void ScrollTo(BPoint where);
    void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }
    BPoint LeftTop() const { return Bounds().LeftTop(); }

    void ConvertToParent(BPoint* point) const;
    BPoint ConvertToParent(BPoint point) const;
    void ConvertToParent(BRect* rect) const;
    BRect ConvertToParent(BRect rect) const;
    void ConvertFromParent(BPoint* point) const;
    BPoint ConvertFromParent(BPoint point) const;
    void ConvertFromParent(BRect* rect) const;
    BRect ConvertFromParent(BRect rect) const;
    // Window coordinates: the window's content area, origin at its left-top.
    BPoint ConvertToWindow(BPoint point) const;
    BRect ConvertToWindow(BRect rect) const;
    BPoint ConvertFromWindow(BPoint point) const;
    BRect ConvertFromWindow(BRect rect) const;
    void ConvertToScreen(BPoint* point) const;
    BPoint ConvertToScreen(BPoint point) const;
    void ConvertToScreen(BRect* rect) const;
    BRect ConvertToScreen(BRect rect) const;
    void ConvertFromScreen(BPoint* point) const;
    BPoint ConvertFromScreen(BPoint point) const;
    void ConvertFromScreen(BRect* rect) const;
    BRect ConvertFromScreen(BRect rect) const;

    // Resizing mode and flags.
    uint32 ResizingMode() const { return fResizingMode; }
    virtual void SetResizingMode(uint32 mode);
    uint32 Flags() const { return fFlags; }
    virtual void SetFlags(uint32 flags);

    // Visibility.
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const;
    bool IsHidden(const BView* lookingFrom) const;

    // Colours and drawing state.
    virtual void SetViewColor(rgb_color color);
    void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetViewColor(make_color(r, g, b, a)); }
    rgb_color ViewColor() const { return fViewColor; }
    virtual void SetHighColor(rgb_color color);
    void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetHighColor(make_color(r, g, b, a)); }
    rgb_color HighColor() const { return fState.high; }
    virtual void SetLowColor(rgb_color color);
    void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetLowColor(make_color(r, g, b, a)); }
    rgb_color LowColor() const { return fState.low; }
    virtual void SetDrawingMode(drawing_mode mode);
    drawing_mode DrawingMode() const { return fState.mode; }
    void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
    virtual void SetPenSize(float size);
    float PenSize() const { return fState.penSize; }
    void MovePenTo(BPoint point) { fState.pen = point; }
    void MovePenTo(float x, float y) { fState.pen = BPoint(x, y); }
    void MovePenBy(float dx, float dy) { fState.pen += BPoint(dx, dy); }
    BPoint PenLocation() const { return fState.pen; }
    void PushState();
    void PopState();

    // Fonts.
    virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
    void GetFont(BFont* font) const;
    void SetFontSize(float size);
    float StringWidth(const char* text) const;
    float StringWidth(const char* text, int32 length) const;
    void GetFontHeight(font_height* height) const;

    // Clipping: further drawing is limited to the region (in view coordinates) within the visible part;
    // null removes the constraint. Kept across PushState/PopState like the other state.
    void ConstrainClippingRegion(BRegion* region);
    void GetClippingRegion(BRegion* region) const;

    // Drawing operations. Patterns: B_SOLID_LOW draws in the low colour, any other in the high colour.
    void FillRect(BRect rect, const pattern& p = B_SOLID_HIGH);
    void StrokeRect(BRect rect, const pattern& p = B_SOLID_HIGH);
    void FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);
    void StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);
    void StrokeLine(BPoint start, BPoint end, const pattern& p = B_SOLID_HIGH);
    void StrokeLine(BPoint end, const pattern& p = B_SOLID_HIGH); // from the pen location
    void FillEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
    void FillEllipse(BPoint center, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);
    void StrokeEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
    void StrokeEllipse(BPoint center, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);
    void FillArc(BRect rect, float startAngle, float arcAngle, const pattern& p = B_SOLID_HIGH);
    void StrokeArc(BRect rect, float startAngle, float arcAngle, const pattern& p = B_SOLID_HIGH);
    void FillTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p = B_SOLID_HIGH);
    void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p = B_SOLID_HIGH);
    void FillPolygon(const BPoint* points, int32 count, const pattern& p = B_SOLID_HIGH);
    void StrokePolygon(const BPoint* points, int32 count, bool closed = true, const pattern& p = B_SOLID_HIGH);
    // Line arrays: AddLine collects coloured one-pixel-pen lines, EndLineArray draws them.
    void BeginLineArray(int32 count);
    void AddLine(BPoint start, BPoint end, rgb_color color);
    void EndLineArray();
    // Strings: the point is the left end of the baseline; the pen moves to the end of the text.
    void DrawString(const char* text, BPoint where);
    void DrawString(const char* text, int32 length, BPoint where);
    void DrawString(const char* text);
    void DrawString(const char* text, int32 length);
    void Invalidate(BRect rect);
    void Invalidate();
    void Sync() const {}
    void Flush() const {}

    // Mouse.
    // The pointer position (view coordinates) and buttons as last known to the window. With
    // checkMessageQueue, pending mouse messages in the window's queue are looked at first (moves are taken
    // out of the queue, a button-up is left in it).
    void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
    // B_POINTER_EVENTS: the view gets every mouse message until the buttons are up, as after a mouse down.
    // Called outside MouseDown with no button down it lasts until the next button-up.
    status_t SetMouseEventMask(uint32 mask, uint32 options = 0);

    // Scroll bars that target this view (set by BScrollBar); the callback is told the new origin along
    // the bar's orientation whenever the view scrolls.
    BScrollBar* ScrollBar(orientation direction) const;
    void _SetScrollBar(orientation direction, BScrollBar* bar, std::function<void(float)> scrolled);

    // Kit-internal: the cairo context drawing this view right now (translated to view coordinates,
    // clipped), or null when not on the window's thread.
    cairo_t* _Context();

private:
    friend class BWindow;
    struct State {
        rgb_color high{0, 0, 0, 255};
        rgb_color low{255, 255, 255, 255};
        drawing_mode mode = B_OP_COPY;
        float penSize = 1;
        BPoint pen{0, 0};
        BFont font;
        bool clipped = false;
        BRegion clip;
    };
    struct LineArrayEntry {
        BPoint start, end;
        rgb_color color;
    };

    void _Attach(BWindow* window);
    void _CallAttached();
    void _CallAllAttached();
    void _Detach();
    void _CallDetached();
    void _CallAllDetached();
    void _InvalidateInParent(BRect frame);
    void _ParentResized(BRect oldParentFrame, BRect newParentFrame);
    void _SetFrame(BRect frame);
    void _FrameChanged(BRect oldFrame);
    BRect _VisibleWindowRect() const; // the visible part, in window coordinates
    BPoint _WindowOffset() const;     // window coordinates of the view's coordinate origin
    void _ApplyState(cairo_t* cr, rgb_color color);
    void _Stroke(cairo_t* cr, const pattern& p);
    void _Fill(cairo_t* cr, const pattern& p);
    rgb_color _PatternColor(const pattern& p) const;
    void _ApplyClip(cairo_t* cr);
    // Sets cr up for one drawing operation: the view's clipping region, its colour and mode for p,
    // an empty path. The caller holds a kit::PainterStateSaver over it.
    void _BeginOp(cairo_t* cr, const pattern& p);
    bool _FillPixels(BRect r, rgb_color color);

    BRect fFrame;
    std::string fToolTip;
    BPoint fOrigin{0, 0};
    uint32 fResizingMode;
    uint32 fFlags;
    rgb_color fViewColor{255, 255, 255, 255};
    State fState;
    std::vector<State> fStateStack;
    std::vector<LineArrayEntry> fLineArray;
    int32 fShowLevel = 0;
    BView* fParent = nullptr;
    BWindow* fWindow = nullptr;
    std::vector<BView*> fChildren;
    BScrollBar* fScrollBars[2] = {nullptr, nullptr};
    std::function<void(float)> fScrolled[2];
};
