// The handler slots of TViewEventSource: each Do operation fires its own slot
// once with its arguments unchanged, empty slots are silent, and a slot naming
// a virtual handler runs the override of the form's actual class.
#include "ViewEventSource.h"

#include <Message.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Calls the event operations of a handler-slot source directly, with no window or application, and
// checks what arrives at the form. Slots hold pointers to member functions of the form class. The
// handlers write their name and arguments as text into the form's call list, and some also keep
// the pointer they were given. Tests fire an operation, then compare the list, so a wrong slot, a
// second call or a changed argument shows as a different text. Two form classes, one derived from
// the other, let the last test see which version of a virtual handler ran.
class BaseForm {
public:
    virtual ~BaseForm() = default;
    virtual void Touched(BPoint where) { calls.push_back("base " + Point(where)); }
    void Plain() { calls.push_back("plain"); }
    static std::string Point(BPoint p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
    std::vector<std::string> calls;
};

// A second base ahead of the form's own part, so that calling a handler
// needs the object adjusted to the class that declares it.
struct Padding {
    // The virtual destructor and the array give this base a real size. An empty base could take no
    // space and leave the form's part at offset zero.
    virtual ~Padding() = default;
    long pad[3] = {};
};

class DerivedForm : public Padding, public BaseForm {
public:
    // The prefix differs from the base version's, so the recorded text tells which of the two ran.
    void Touched(BPoint where) override { calls.push_back("derived " + Point(where)); }
    void Record(const std::string& what) { calls.push_back(what); }

    void AllAttached() { Record("AllAttached"); }
    void AttachedToWindow() { Record("AttachedToWindow"); }
    void AllDetached() { Record("AllDetached"); }
    void DetachedFromWindow() { Record("DetachedFromWindow"); }
    // Left and bottom are enough to notice swapped or shifted edges: BRect(3, 4, 50, 60) gives
    // "Draw 3,60".
    void Draw(BRect r) { Record("Draw " + std::to_string(int(r.left)) + "," + std::to_string(int(r.bottom))); }
    void FrameMoved(BPoint p) { Record("FrameMoved " + Point(p)); }
    void FrameResized(float w, float h)
    {
        Record("FrameResized " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
    }
    void KeyDown(const char* bytes, int32 n)
    {
        // Keeps the pointer, not the bytes, so that the test can check that the very same buffer
        // came through. It is valid only as long as the caller's buffer.
        keyBytes = bytes;
        Record("KeyDown " + std::to_string(n));
    }
    void KeyUp(const char* bytes, int32 n)
    {
        keyBytes = bytes;
        Record("KeyUp " + std::to_string(n));
    }
    void MouseDown(BPoint p) { Record("MouseDown " + Point(p)); }
    void MouseUp(BPoint p) { Record("MouseUp " + Point(p)); }
    void MouseMoved(BPoint p, uint32 transit, const BMessage* dragged)
    {
        draggedSeen = dragged;
        Record("MouseMoved " + Point(p) + " " + std::to_string(transit));
    }
    void Pulse() { Record("Pulse"); }
    // The pointer is only compared with null, so no scroll view is needed.
    void Targeted(BScrollView* s) { Record(std::string("Targeted ") + (s == nullptr ? "none" : "view")); }
    void Activated(bool active) { Record(std::string("WindowActivated ") + (active ? "true" : "false")); }
    void FontSet(const BFont* font, uint32 mask)
    {
        // Stored without being read, which lets the test pass an address that holds no font.
        fontSeen = font;
        Record("SetFont " + std::to_string(mask));
    }

    const char* keyBytes = nullptr;
    const BMessage* draggedSeen = nullptr;
    const BFont* fontSeen = nullptr;
};

// Takes over the template's constructors, so that a source can be made from a form pointer alone.
class Source : public TViewEventSource<DerivedForm> {
public:
    using TViewEventSource<DerivedForm>::TViewEventSource;
};

// Gives each slot a handler of its own. Were two slots to share one, an operation firing the wrong
// slot could go unnoticed.
void WireAll(Source& s)
{
    s.OnAllAttached = &DerivedForm::AllAttached;
    s.OnAttachedToWindow = &DerivedForm::AttachedToWindow;
    s.OnAllDetached = &DerivedForm::AllDetached;
    s.OnDetachedFromWindow = &DerivedForm::DetachedFromWindow;
    s.OnDraw = &DerivedForm::Draw;
    s.OnFrameMoved = &DerivedForm::FrameMoved;
    s.OnFrameResized = &DerivedForm::FrameResized;
    s.OnKeyDown = &DerivedForm::KeyDown;
    s.OnKeyUp = &DerivedForm::KeyUp;
    s.OnMouseDown = &DerivedForm::MouseDown;
    s.OnMouseUp = &DerivedForm::MouseUp;
    s.OnMouseMoved = &DerivedForm::MouseMoved;
    s.OnPulse = &DerivedForm::Pulse;
    s.OnTargetedByScrollView = &DerivedForm::Targeted;
    s.OnWindowActivated = &DerivedForm::Activated;
    s.OnSetFont = &DerivedForm::FontSet;
}

TEST(ViewEventSource, EachOperationFiresItsOwnSlotOnceWithItsArguments)
{
    DerivedForm form;
    Source source(&form);
    WireAll(source);
    // Only the address of this message is compared later; its content plays no part.
    BMessage dragged(uint32(0x64726167));
    const char key[] = "\xc3\xa9"; // two bytes of one UTF-8 character
    // No font lies at this address. It may be passed on and compared, but never dereferenced.
    BFont* const fakeFont = reinterpret_cast<BFont*>(0x10);

    // Numbers within a case differ from each other, so that exchanged arguments change the text: a
    // frame of 120 by 30 must not come out as "30x120".
    struct Case {
        std::function<void()> fire;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {[&] { source.DoAllAttached(); }, "AllAttached"},
        {[&] { source.DoAttachedToWindow(); }, "AttachedToWindow"},
        {[&] { source.DoAllDetached(); }, "AllDetached"},
        {[&] { source.DoDetachedFromWindow(); }, "DetachedFromWindow"},
        {[&] { source.DoDraw(BRect(3, 4, 50, 60)); }, "Draw 3,60"},
        {[&] { source.DoFrameMoved(BPoint(7, -2)); }, "FrameMoved 7,-2"},
        {[&] { source.DoFrameResized(120, 30); }, "FrameResized 120x30"},
        {[&] { source.DoKeyDown(key, 2); }, "KeyDown 2"},
        {[&] { source.DoKeyUp(key, 2); }, "KeyUp 2"},
        {[&] { source.DoMouseDown(BPoint(11, 12)); }, "MouseDown 11,12"},
        {[&] { source.DoMouseUp(BPoint(13, 14)); }, "MouseUp 13,14"},
        {[&] { source.DoMouseMoved(BPoint(5, 6), 3, &dragged); }, "MouseMoved 5,6 3"},
        {[&] { source.DoPulse(); }, "Pulse"},
        {[&] { source.DoTargetedByScrollView(nullptr); }, "Targeted none"},
        {[&] { source.DoWindowActivated(false); }, "WindowActivated false"},
        {[&] { source.DoSetFont(fakeFont, 0x7); }, "SetFont 7"},
    };
    for (const Case& c : cases) {
        // Cleared before each case, so the comparison with a one-element list also catches a
        // handler that ran twice or not at all.
        form.calls.clear();
        c.fire();
        EXPECT_EQ(form.calls, std::vector<std::string>{c.expected});
    }
    // Compares addresses, not characters. KeyUp ran after KeyDown and stored its pointer last, so
    // that is the one seen here.
    EXPECT_EQ(form.keyBytes, key);
    EXPECT_EQ(form.draggedSeen, &dragged);
    EXPECT_EQ(form.fontSeen, fakeFont);
}

TEST(ViewEventSource, EmptySlotsAreSilent)
{
    DerivedForm form;
    Source source(&form);
    // The chosen operations cover handlers with no argument, a rectangle, a key, a mouse move and
    // a font. Calling through a null member pointer would be undefined, so each must test its slot
    // first.
    source.DoAllAttached();
    source.DoDraw(BRect(0, 0, 1, 1));
    source.DoKeyDown("a", 1);
    source.DoMouseMoved(BPoint(1, 1), 0, nullptr);
    source.DoSetFont(nullptr, 0);
    EXPECT_TRUE(form.calls.empty());
    EXPECT_EQ(source.Form, &form);
}

TEST(ViewEventSource, VirtualHandlerRunsTheOverrideOfTheActualClass)
{
    // The slot is typed for the base class; the form is a derived one.
    class BaseSource : public TViewEventSource<BaseForm> {
    public:
        using TViewEventSource<BaseForm>::TViewEventSource;
    };
    DerivedForm derived;
    // The conversion to the base pointer skips the Padding part, so the source holds an address
    // that differs from that of derived.
    BaseSource source(&derived);
    // A pointer to a virtual member is resolved when it is called, by the object's actual class.
    // Naming the base version here therefore still records "derived 4,9".
    source.OnMouseDown = &BaseForm::Touched;
    source.DoMouseDown(BPoint(4, 9));
    // A slot can be emptied again. The press at (1, 1) then records nothing, which is why the
    // expected list has two entries for three operations.
    source.OnMouseDown = nullptr;
    source.DoMouseDown(BPoint(1, 1));
    // Plain is not virtual and belongs to the base; it has to find the call list at the right
    // place in the derived object.
    source.OnPulse = &BaseForm::Plain;
    source.DoPulse();
    EXPECT_EQ(derived.calls, (std::vector<std::string>{"derived 4,9", "plain"}));
}

} // namespace
