/*
 * Owns and reads the X clipboard and primary selection as text, over an X connection of its own
 * with a hidden window. Open sets up the connection, window and atoms, then starts a thread in
 * Impl::Loop; until that thread is joined, the Xlib calls on this connection are made there.
 * SetText and GetText pass their work to the thread through Run and block until it is done. The
 * same thread answers other clients that ask for the owned text, sends large text in pieces, and
 * goes on serving them while a read waits for another owner.
 */
#include "XSelections.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kit {

namespace {

// Errors on our connection end the request that caused them, never the process; errors on other
// connections (SDL's) go to the handler that was there before.
std::atomic<Display*> sOurDisplay{nullptr};
// X has one error handler per process, so the one Open replaces is kept for errors of other
// connections.
XErrorHandler sPreviousHandler = nullptr;
std::atomic<int> sErrors{0};

// Returning lets the process go on, where Xlib's default handler would exit. A requestor can
// destroy its window while it is being served, and storing a property on it then fails.
int OnXError(Display* display, XErrorEvent* event)
{
    if (display == sOurDisplay.load()) {
        ++sErrors;
        return 0;
    }
    return sPreviousHandler != nullptr ? sPreviousHandler(display, event) : 0;
}

// How long a transfer may go without progress.
constexpr int kStallMs = 5000;

using Clock = std::chrono::steady_clock;

} // namespace

// `lock` guards requests, quit and the finished flag of a waiting Run. The owned texts and
// outgoing need no lock, as the selection thread alone uses them.
struct XSelections::Impl {
    Display* x = nullptr;
    Window window = 0;
    // Read end and write end of the pipe that gets the thread out of poll; -1 means not opened.
    int wake[2] = {-1, -1};
    std::thread thread;

    Atom selections[2] = {0, 0};
    Atom targets = 0, utf8 = 0, text = 0, plainUtf8 = 0, plain = 0, incr = 0, multiple = 0, property = 0;
    size_t chunk = 0; // bytes of one piece of an incremental transfer

    // Requests from other threads, run on the selection thread one at a time.
    std::mutex lock;
    std::condition_variable done;
    std::deque<std::function<void()>> requests;
    bool quit = false;

    // The selection thread's own state.
    std::shared_ptr<const std::string> owned[2];
    // One incremental transfer to another client, found again by requestor and property. It shares
    // the text, so a new Own or a SelectionClear does not cut it short. offset counts the bytes
    // already handed out.
    struct Outgoing {
        Window requestor;
        Atom property;
        Atom type;
        std::shared_ptr<const std::string> data;
        size_t offset;
        Clock::time_point deadline;
    };
    std::vector<Outgoing> outgoing;

    // The thread must have ended or never started. sOurDisplay is cleared after XCloseDisplay, so
    // errors that arrive during the close still count as ours.
    ~Impl()
    {
        if (x != nullptr) {
            if (window != 0)
                XDestroyWindow(x, window);
            XCloseDisplay(x);
            sOurDisplay = nullptr;
        }
        for (int fd : wake)
            if (fd >= 0)
                close(fd);
    }

    // Runs `request` on the selection thread and waits for it.
    void Run(std::function<void()> request)
    {
        // Lives on the caller's stack; the request may refer to it because Run does not return
        // before it is set. Calling Run on the selection thread would wait for itself, and a
        // request queued once the thread has quit is not run.
        bool finished = false;
        {
            std::lock_guard<std::mutex> l(lock);
            requests.push_back([&, request] {
                request();
                std::lock_guard<std::mutex> g(lock);
                finished = true;
                done.notify_all();
            });
        }
        const char byte = 1;
        ssize_t written = write(wake[1], &byte, 1);
        (void)written; // a full pipe wakes the thread all the same
        std::unique_lock<std::mutex> l(lock);
        done.wait(l, [&] { return finished; });
    }

    void Loop()
    {
        const int xfd = ConnectionNumber(x);
        for (;;) {
            std::deque<std::function<void()>> batch;
            {
                std::lock_guard<std::mutex> l(lock);
                if (quit)
                    return;
                // Taken out under the lock but run without it: each request takes the lock itself
                // to report that it is done, and would deadlock otherwise.
                batch.swap(requests);
            }
            char bytes[64];
            // The pipe is non-blocking, so read fails once it is empty. The bytes carry no
            // meaning; the queue and quit say what to do.
            while (read(wake[0], bytes, sizeof bytes) > 0) {
            }
            for (auto& request : batch)
                request();
            // Comes after the requests and before poll: a request's round trips can leave events
            // in Xlib's own queue, where poll on the socket does not see them.
            while (XPending(x) > 0) {
                XEvent event;
                XNextEvent(x, &event);
                Handle(event);
            }
            DropStalled();
            {
                std::lock_guard<std::mutex> l(lock);
                if (quit)
                    return;
                // A request queued after the swap may have had its wake byte drained above, and
                // would be left waiting in poll without this second look. One queued after this
                // check leaves its byte in the pipe, so poll returns at once.
                if (!requests.empty())
                    continue;
            }
            pollfd fds[2] = {{wake[0], POLLIN, 0}, {xfd, POLLIN, 0}};
            // With transfers under way, wake at least once a second so that DropStalled runs even
            // when no event comes.
            poll(fds, 2, outgoing.empty() ? -1 : 1000);
        }
    }

    int Which(Atom selection) const
    {
        for (int i = 0; i < 2; ++i)
            if (selections[i] == selection)
                return i;
        return -1;
    }

    // --- Owning ------------------------------------------------------------

    status_t Own(int which, const std::string& text)
    {
        // An empty text is still a non-null pointer; null means there is nothing to serve.
        owned[which] = std::make_shared<const std::string>(text);
        XSetSelectionOwner(x, selections[which], window, CurrentTime);
        // XSetSelectionOwner returns no result, so the server is asked who the owner is now.
        if (XGetSelectionOwner(x, selections[which]) != window) {
            owned[which].reset();
            return B_ERROR;
        }
        return B_OK;
    }

    void Handle(const XEvent& event)
    {
        switch (event.type) {
        case SelectionRequest: Serve(event.xselectionrequest); break;
        case SelectionClear: {
            const int which = Which(event.xselectionclear.selection);
            if (which >= 0 && event.xselectionclear.window == window)
                owned[which].reset();
            break;
        }
        case PropertyNotify:
            // Deletions of our own window's property arrive here too; they match no transfer and
            // are ignored.
            if (event.xproperty.state == PropertyDelete)
                NextPiece(event.xproperty.window, event.xproperty.atom);
            break;
        default: break;
        }
    }

    bool IsTextTarget(Atom target) const
    {
        return target == utf8 || target == text || target == plainUtf8 || target == plain;
    }

    // Sends a SelectionNotify whatever the request. Property None means refused, so the reply
    // starts with it and gets the real property once something has been stored there.
    void Serve(const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        // Clients older than ICCCM 2 leave the property out: the target names it.
        const Atom property = request.property != None ? request.property : request.target;
        const int which = Which(request.selection);
        std::shared_ptr<const std::string> data = which >= 0 ? owned[which] : nullptr;
        if (data != nullptr && request.owner == window) {
            if (request.target == targets) {
                // For format 32 Xlib expects an array of C long, even where long has 64 bits; Atom
                // fits that, and so does the long used for the INCR size.
                const Atom offered[] = {targets, utf8, plainUtf8, text, plain};
                XChangeProperty(x, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), int(std::size(offered)));
                reply.property = property;
            } else if (IsTextTarget(request.target)) {
                // TEXT leaves the encoding to the owner, so the reply names the actual one,
                // UTF8_STRING. The other targets are their own type.
                const Atom type = request.target == text ? utf8 : request.target;
                if (data->size() <= chunk) {
                    XChangeProperty(x, request.requestor, property, type, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(data->data()), int(data->size()));
                } else {
                    // Too large for one request: announce the size, then hand out a piece each
                    // time the requestor deletes the property.
                    XSelectInput(x, request.requestor, PropertyChangeMask);
                    const long size = long(std::min<size_t>(data->size(), LONG_MAX));
                    // Property events are selected on the requestor before this property appears,
                    // so its deletion cannot be missed. That deletion brings the first call of
                    // NextPiece.
                    XChangeProperty(x, request.requestor, property, incr, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&size), 1);
                    outgoing.push_back(Outgoing{request.requestor, property, type, data, 0,
                                                Clock::now() + std::chrono::milliseconds(kStallMs)});
                }
                reply.property = property;
            }
            // MULTIPLE and anything else: refused (property None).
        }
        XSendEvent(x, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(x);
    }

    // With a chunk of 262144, a text of 300000 bytes goes out as 262144, 37856 and 0 bytes, one
    // piece per deletion. The transfer stays listed until the empty piece is sent.
    void NextPiece(Window requestor, Atom property)
    {
        auto it = std::find_if(outgoing.begin(), outgoing.end(),
                               [&](const Outgoing& o) { return o.requestor == requestor && o.property == property; });
        if (it == outgoing.end())
            return;
        const size_t length = std::min(chunk, it->data->size() - it->offset);
        // The last piece is empty: it tells the requestor the text is complete.
        XChangeProperty(x, requestor, property, it->type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(it->data->data() + it->offset), int(length));
        XFlush(x);
        if (length == 0) {
            outgoing.erase(it);
            return;
        }
        it->offset += length;
        // Each piece renews the limit, so a long text may take longer than kStallMs in total.
        it->deadline = Clock::now() + std::chrono::milliseconds(kStallMs);
    }

    void DropStalled()
    {
        const auto now = Clock::now();
        outgoing.erase(
            std::remove_if(outgoing.begin(), outgoing.end(), [&](const Outgoing& o) { return o.deadline < now; }),
            outgoing.end());
    }

    // --- Reading -----------------------------------------------------------

    // Waits for an event that `match` accepts, serving every other event meanwhile; false after
    // kStallMs without it.
    bool WaitFor(const std::function<bool(const XEvent&)>& match, XEvent* out)
    {
        // Fixed at the start: events served meanwhile do not extend it. After a false return, *out
        // may hold an event that was already handled.
        const auto deadline = Clock::now() + std::chrono::milliseconds(kStallMs);
        const int xfd = ConnectionNumber(x);
        for (;;) {
            while (XPending(x) > 0) {
                XNextEvent(x, out);
                if (match(*out))
                    return true;
                Handle(*out);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd fd{xfd, POLLIN, 0};
            poll(&fd, 1, int(left));
        }
    }

    // Reads and deletes our property: its type and bytes. False when it is not there.
    bool TakeProperty(Atom* type, std::string* bytes)
    {
        bytes->clear();
        long offset = 0;
        for (;;) {
            Atom actual = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            // Pieces of at most 4 MB; the property is deleted with the last one.
            constexpr long kLongs = 1 << 20;
            if (XGetWindowProperty(x, window, property, offset, kLongs, False, AnyPropertyType, &actual, &format,
                                   &items, &after, &data) != Success) {
                return false;
            }
            *type = actual;
            // Type None means the property does not exist. An existing but empty property returns
            // true with no bytes, which is how Fetch sees the end of an INCR transfer.
            if (actual == None) {
                if (data != nullptr)
                    XFree(data);
                return false;
            }
            // Text comes in 8-bit items; an INCR announcement's size (32-bit) is not needed.
            if (data != nullptr) {
                if (format == 8)
                    bytes->append(reinterpret_cast<const char*>(data), items);
                XFree(data);
            }
            if (after == 0)
                break;
            // The offset counts 4-byte units: a full piece of 4194304 8-bit items moves it by
            // 1048576, which is kLongs.
            offset += long(items * size_t(format / 8) / 4);
        }
        // To the owner of an INCR transfer this deletion asks for the next piece, so it must wait
        // until the whole property has been read.
        XDeleteProperty(x, window, property);
        XFlush(x);
        return true;
    }

    // *out stays empty unless the text was read to its end, as pieces gather in a local string
    // first. Having no owner counts as success with empty text.
    status_t Fetch(int which, std::string* out)
    {
        out->clear();
        const Atom selection = selections[which];
        const Window owner = XGetSelectionOwner(x, selection);
        if (owner == None)
            return B_OK; // nothing to paste
        if (owner == window) {
            if (owned[which] != nullptr)
                *out = *owned[which];
            return B_OK;
        }
        // A refusal moves on to the Latin-1 target; a timeout ends the read at once. Each wait has
        // its own kStallMs.
        for (Atom target : {utf8, Atom(XA_STRING)}) {
            // Clears what an earlier, abandoned read may have left, which could be taken for this
            // answer.
            XDeleteProperty(x, window, property);
            XConvertSelection(x, selection, target, property, window, CurrentTime);
            XFlush(x);
            XEvent event;
            const bool answered = WaitFor(
                [&](const XEvent& e) {
                    return e.type == SelectionNotify && e.xselection.requestor == window &&
                           e.xselection.selection == selection;
                },
                &event);
            if (!answered)
                return B_TIMED_OUT;
            if (event.xselection.property == None)
                continue; // not offered as this target: try the next
            Atom type = None;
            std::string bytes;
            if (!TakeProperty(&type, &bytes))
                return B_ERROR;
            if (type == incr) {
                // Taking the INCR property started the transfer: a piece comes each time we
                // delete the last one, and an empty piece ends it.
                bytes.clear();
                for (;;) {
                    const bool piece = WaitFor(
                        [&](const XEvent& e) {
                            return e.type == PropertyNotify && e.xproperty.window == window &&
                                   e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
                        },
                        &event);
                    if (!piece)
                        return B_TIMED_OUT;
                    std::string next;
                    // The notice may be for a property that was already taken; keep waiting
                    // instead of treating it as the end.
                    if (!TakeProperty(&type, &next))
                        continue;
                    if (next.empty())
                        break;
                    bytes += next;
                }
            }
            *out = target == XA_STRING ? Latin1ToUtf8(bytes) : std::move(bytes);
            return B_OK;
        }
        return B_NAME_NOT_FOUND; // the owner offers no text
    }

    // Latin-1 codes equal the first 256 Unicode code points, so bytes from 0x80 up become two. For
    // 0xE9, the top bits give 0xC0 | 3 = 0xC3 and the low six give 0x80 | 0x29 = 0xA9.
    static std::string Latin1ToUtf8(const std::string& latin1)
    {
        std::string out;
        out.reserve(latin1.size());
        for (const char ch : latin1) {
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c < 0x80) {
                out.push_back(char(c));
            } else {
                out.push_back(char(0xC0 | (c >> 6)));
                out.push_back(char(0x80 | (c & 0x3F)));
            }
        }
        return out;
    }
};

XSelections::XSelections(std::unique_ptr<Impl> impl) : fImpl(std::move(impl)) {}

// On failure returns null with *error set, and the destructor of impl closes what was opened so
// far.
std::unique_ptr<XSelections> XSelections::Open(std::string* error)
{
    auto impl = std::make_unique<Impl>();
    impl->x = XOpenDisplay(nullptr);
    if (impl->x == nullptr) {
        *error = "cannot open the X display for the clipboard";
        return nullptr;
    }
    Display* x = impl->x;
    sOurDisplay = x;
    XErrorHandler previous = XSetErrorHandler(OnXError);
    // After an earlier Open the handler is already ours; keeping it as the previous one would make
    // OnXError call itself without end.
    if (previous != OnXError)
        sPreviousHandler = previous;
    if (pipe2(impl->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = "cannot make the clipboard's wake pipe";
        return nullptr;
    }
    XSetWindowAttributes attributes{};
    // Fetch relies on this mask: the pieces of an INCR transfer are announced as property changes
    // on this window.
    attributes.event_mask = PropertyChangeMask;
    impl->window = XCreateWindow(x, DefaultRootWindow(x), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                 CWEventMask, &attributes);
    impl->selections[kClipboard] = XInternAtom(x, "CLIPBOARD", False);
    impl->selections[kPrimary] = XA_PRIMARY;
    impl->targets = XInternAtom(x, "TARGETS", False);
    impl->utf8 = XInternAtom(x, "UTF8_STRING", False);
    impl->text = XInternAtom(x, "TEXT", False);
    impl->plainUtf8 = XInternAtom(x, "text/plain;charset=utf-8", False);
    impl->plain = XInternAtom(x, "text/plain", False);
    impl->incr = XInternAtom(x, "INCR", False);
    impl->multiple = XInternAtom(x, "MULTIPLE", False);
    impl->property = XInternAtom(x, "BRISVANE_SELECTION", False);
    // A piece well inside the largest request the server takes.
    long maxRequest = XExtendedMaxRequestSize(x);
    if (maxRequest == 0)
        maxRequest = XMaxRequestSize(x);
    // Request sizes are in 4-byte units, and half of the maximum is used: 65535 units give 131070
    // bytes. Larger limits are capped at 262144.
    impl->chunk = std::min<size_t>(size_t(maxRequest) * 4 / 2, 256 * 1024);
    XSync(x, False);
    sErrors = 0;
    // Moving the unique_ptr leaves Impl at the same address, so the thread's pointer stays valid.
    // The thread starts last, once the fields it reads are set.
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->Loop(); });
    return std::unique_ptr<XSelections>(new XSelections(std::move(impl)));
}

// A request in progress finishes before quit is noticed. Other threads must be out of SetText and
// GetText by now. The join has to come before fImpl is destroyed, because ~Impl closes the display
// and pipe the thread uses.
XSelections::~XSelections()
{
    {
        std::lock_guard<std::mutex> l(fImpl->lock);
        fImpl->quit = true;
    }
    const char byte = 1;
    ssize_t written = write(fImpl->wake[1], &byte, 1);
    (void)written;
    if (fImpl->thread.joinable())
        fImpl->thread.join();
}

status_t XSelections::SetText(Which which, const std::string& text)
{
    status_t status = B_ERROR;
    // Capturing by reference works because Run blocks: text and status outlive the request.
    fImpl->Run([&] { status = fImpl->Own(which, text); });
    return status;
}

status_t XSelections::GetText(Which which, std::string* text)
{
    status_t status = B_ERROR;
    fImpl->Run([&] { status = fImpl->Fetch(which, text); });
    return status;
}

} // namespace kit
