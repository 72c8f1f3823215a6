// BApplication: the application looper. Its loop runs in the thread that calls Run, and it is also the
// connection to the display server: display events are translated there and posted to the windows, and
// finished window frames are presented there. The display server is chosen by the environment variable
// BRISVANE_DISPLAY: "sdl" (default, real windows) or "headless" (in-memory frames for tests).
//
// When the display cannot be opened, the constructor prints one line "brisvane: cannot open the display:
// <reason>" to standard error and the process exits with status 1 (no crash), unless the error is asked for
// with the constructor that takes a status_t*.
//
// B_QUIT_REQUESTED: QuitRequested() is asked, and when it answers true the loop ends and Run returns.
// When Run returns, windows still open are quit (in their own threads) and every window thread is joined.
#pragma once

#include <Looper.h>

#include <string>

class BWindow;
namespace kit {
class DisplayServer;
class DisplayLink;
} // namespace kit

class BApplication : public BLooper {
public:
    explicit BApplication(const char* signature);
    BApplication(const char* signature, status_t* error);
    ~BApplication() override;

    // Runs the loop in the calling thread until the application quits. Returns the calling thread's id.
    thread_id Run() override;
    // Ends the loop. From another thread it only asks; Run returns in its own thread.
    void Quit() override;
    // Default: asks every window's QuitRequested (each locked in turn) and agrees when all agree.
    bool QuitRequested() override;
    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* target) override;
    // Called before the first message is handled, in the loop's thread.
    virtual void ReadyToRun();
    // Called at the pulse rate (default 500 ms) in the loop's thread.
    virtual void Pulse();
    virtual void AboutRequested();
    // Kit extension: called in the loop's thread when the user asks a window to close (its close
    // box), before the window's own thread gets its B_QUIT_REQUESTED, which waits there behind the
    // message being handled: the application may end what holds that thread. The window may be
    // quitting by now: compare the pointer, or lock it before use. Default: nothing.
    virtual void WindowCloseRequested(BLooper* window);
    void SetPulseRate(bigtime_t rate); // 0 stops pulsing
    bigtime_t PulseRate() const { return fPulseRate; }

    const char* Signature() const { return fSignature.c_str(); }
    status_t InitCheck() const { return fInitStatus; }

    // The windows that exist (created and not yet deleted), in creation order.
    int32 CountWindows() const;
    BWindow* WindowAt(int32 index) const;

    bool IsLaunching() const { return !fRunning; }

    // Kit extension: the icon that the desktop shows for every window of the application (task bar,
    // window switcher), width x height pixels of 32-bit ARGB (alpha in the high byte, not
    // premultiplied), row by row. Any thread; windows already open take it too. B_BAD_VALUE for an
    // empty icon, B_NO_INIT without a display.
    status_t SetWindowIcon(int32 width, int32 height, const uint32* argb);

    // Kit-internal.
    kit::DisplayServer* _Display() const { return fDisplay; }
    bool _IsRunning() const { return fRunning; }

protected:
    void _Woken() override;

private:
    void _Init(const char* signature, status_t* error);
    void _QuitAllWindows();

    std::string fSignature;
    kit::DisplayLink* fLink = nullptr;      // owns the display
    kit::DisplayServer* fDisplay = nullptr; // the link's display (opaque here)
    bigtime_t fPulseRate = 500000;
    status_t fInitStatus = B_NO_INIT;
    bool fRunning = false;
    bool fQuitting = false;
};

extern BApplication* be_app;
