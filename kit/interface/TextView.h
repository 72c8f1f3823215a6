// BTextView: editable, selectable UTF-8 text in one font. Text() always holds
// the stored bytes: text that is not valid UTF-8 is drawn with replacement
// characters but kept as it is, and with HideTyping every character is drawn
// as a placeholder while Text() keeps the real text (copy and cut then do
// nothing). Offsets are byte offsets; the kit keeps the caret and the
// selection on character boundaries, and Backspace and Delete remove whole
// characters.
//
// Input: a click places the caret and takes the focus, a drag selects, a
// double click selects a word; arrows, Home/End (with Shift to select),
// Page Up/Down, Ctrl-A, and cut/copy/paste with Ctrl-X/C/V or B_CUT, B_COPY,
// B_PASTE, B_SELECT_ALL messages through be_clipboard. What the user selects
// by mouse or keys becomes the primary selection (be_primary_selection; never
// hidden text), and a middle click pastes that at the pointer. The caret blinks on
// Pulse and the view scrolls to keep it visible. All calls are made with the
// window locked (hooks run on the window's thread).
#pragma once

#include <Font.h>
#include <InterfaceDefs.h>
#include <View.h>

#include <memory>
#include <string>
#include <vector>

class BClipboard;
class BMessage;
namespace textview {
class TextLayout;
}

struct text_run {
    int32 offset;
    BFont font;
    rgb_color color;
};

struct text_run_array {
    int32 count;
    text_run runs[1];
};

class BTextView : public BView {
public:
    BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);
    BTextView(BRect frame, const char* name, BRect textRect, const BFont* font, const rgb_color* color,
              uint32 resizingMode, uint32 flags);
    ~BTextView() override;

    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void Pulse() override;
    void FrameResized(float width, float height) override;
    void TargetedByScrollView(BScrollView* scrollView) override;
    void MakeFocus(bool focus = true) override;
    void WindowActivated(bool active) override;
    void MessageReceived(BMessage* message) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
    void GetPreferredSize(float* width, float* height) override;

    // Replaces the whole text and puts the caret at its start; style runs are
    // accepted and not applied (the view draws in one font).
    void SetText(const char* text, const text_run_array* runs = nullptr);
    void SetText(const char* text, int32 length, const text_run_array* runs = nullptr);
    const char* Text() const { return fText.c_str(); }
    int32 TextLength() const { return int32(fText.size()); }
    void GetText(int32 offset, int32 length, char* buffer) const;
    uint8 ByteAt(int32 offset) const;

    // Inserts at the caret (replacing nothing), or at offset.
    void Insert(const char* text, const text_run_array* runs = nullptr);
    void Insert(const char* text, int32 length, const text_run_array* runs = nullptr);
    void Insert(int32 offset, const char* text, int32 length, const text_run_array* runs = nullptr);
    // Deletes the selection, or [start, finish).
    void Delete();
    void Delete(int32 start, int32 finish);

    virtual void Select(int32 start, int32 finish);
    void SelectAll();
    void GetSelection(int32* start, int32* finish) const;

    virtual void Cut(BClipboard* clipboard);
    virtual void Copy(BClipboard* clipboard);
    virtual void Paste(BClipboard* clipboard);
    void Clear();

    void SetTextRect(BRect rect);
    BRect TextRect() const { return fTextRect; }
    void SetAlignment(alignment flag);
    alignment Alignment() const { return fAlign; }
    void SetWordWrap(bool wrap);
    bool DoesWordWrap() const { return fWrap; }
    void SetMaxBytes(int32 max);
    int32 MaxBytes() const { return fMaxBytes; }
    void MakeEditable(bool editable = true);
    bool IsEditable() const { return fEditable; }
    void MakeSelectable(bool selectable = true);
    bool IsSelectable() const { return fSelectable; }
    void HideTyping(bool enabled);
    bool IsTypingHidden() const { return fHidden; }
    void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL, const rgb_color* color = nullptr);

    // Geometry of the text, in view coordinates.
    int32 OffsetAt(BPoint point) const;
    BPoint PointAt(int32 offset, float* height = nullptr) const;
    float LineHeight(int32 lineNumber = 0) const;
    float TextHeight(int32 startLine, int32 endLine) const;
    int32 CountLines() const;
    void ScrollToOffset(int32 offset);
    void ScrollToSelection();

    // Whether the caret is drawn right now (it blinks while focused).
    bool IsCaretVisible() const { return fCaretOn; }

protected:
    // Every change of the text passes through these two hooks.
    virtual void InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs);
    virtual void DeleteText(int32 fromOffset, int32 toOffset);

private:
    void _Init(BRect textRect, const BFont* font, const rgb_color* color);
    // The layout of the text (any thread may use it; see TextLayout).
    textview::TextLayout& _Layout() const;
    void _Changed();
    void _UpdateScrollBars();
    void _ReplaceSelection(const char* text, int32 length);
    void _MoveCaret(int32 offset, bool extend);
    void _KeyDown(const char* bytes, int32 numBytes);
    // Puts a selection the user just made on the primary selection.
    void _PublishSelection(int32 oldAnchor, int32 oldCaret);
    void _SetSelection(int32 anchor, int32 caret);
    void _ResetCaret();
    int32 _Clamp(int32 offset) const;
    uint32 _Modifiers() const;
    bool _IsActive() const;

    std::string fText;
    int32 fAnchor = 0; // the fixed end of the selection
    int32 fCaret = 0;  // the moving end (where the caret is drawn)
    float fGoalX = -1; // column kept by up/down moves
    BRect fTextRect;
    alignment fAlign = B_ALIGN_LEFT;
    bool fWrap = true;
    bool fEditable = true;
    bool fSelectable = true;
    bool fHidden = false;
    int32 fMaxBytes = INT32_MAX;
    bool fCaretOn = true;
    bool fTracking = false;
    bool fWordTracking = false;
    int32 fWordStart = 0;
    int32 fWordEnd = 0;
    bigtime_t fLastClick = 0;
    BPoint fLastClickPoint;
    std::unique_ptr<textview::TextLayout> fLayout;
};
