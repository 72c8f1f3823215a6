// TForm: a window with a background view, form hooks and a quit-on-close flag.
// TFormView: the background view that fills a form and carries its controls.
// SetViewVisible: shows or hides a view without stacking show/hide levels.
//
// Every concrete form follows one construction protocol: build the window,
// create its TFormView subclass (which attaches itself), set the view's colours
// and font, run _formInit (the controls), then FormCreate. Its destructor runs
// FormDestroy. Forms are deleted by the platform when their window quits.
#pragma once

#include <View.h>
#include <Window.h>

class BMenuBar;
class TFormView;

class TForm : public BWindow {
public:
    TForm(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace, bool quitAppOnClose);
    TForm(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags, uint32 workspace,
          bool quitAppOnClose);
    ~TForm() override;

    // Window hooks: each does the platform's work; Show, Hide, Minimize and Zoom
    // then run the matching form hook. QuitRequested always agrees to close and,
    // with QuitAppOnClose set, asks the application to quit as well.
    bool QuitRequested() override;
    // Escape and Ctrl+W (with no other modifier, no menu open) close the window as its close box
    // does, unless CloseByKeys is false (the main window, which quits the program when it closes).
    void DispatchMessage(BMessage* message, BHandler* target) override;
    void FrameMoved(BPoint newPosition) override;
    void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces) override;
    void WorkspaceActivated(int32 workspace, bool active) override;
    void FrameResized(float newWidth, float newHeight) override;
    void Minimize(bool minimize) override;
    using BWindow::Zoom;
    void Zoom(BPoint origin, float width, float height) override;
    void ScreenChanged(BRect frame, color_space mode) override;
    void MenusBeginning() override;
    void MenusEnded() override;
    void WindowActivated(bool active) override;
    void Show() override;
    void Hide() override;

    virtual void Activate(bool active = true);
    // Form hooks: empty here, run after the window operation of the same name.
    // FormMinimize runs for minimizing and restoring alike.
    virtual void FormShow();
    virtual void FormHide();
    virtual void FormMinimize();
    virtual void FormZoom();

    // The background view; set by the concrete form's constructor, owned by the window.
    TFormView* View = nullptr;
    bool QuitAppOnClose;
    bool CloseByKeys = true;
    // The key menu bar, for a form that has one; owned by the window.
    BMenuBar* MainMenu = nullptr;

private:
    // At the first Show: a form whose place is that of another form still open moves down and to
    // the right until it stands alone, so that new windows cascade rather than hide each other.
    void _Cascade();
};

class TFormView : public BView {
public:
    // Sized to the form's bounds, follows all four edges, and adds itself to
    // the form as its last top-level child.
    TFormView(TForm* form, const char* name);
    ~TFormView() override;

    TForm* const Form;
};

void SetViewVisible(BView* view, bool visible);
