#include "KeyGrabX11.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include "X11ErrorTrap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <vector>

namespace {

struct KeyToGrab {
    KeySym keysym;
    bool withAlt; // only together with Alt; otherwise with any modifiers at all
    const char* name;
};

// Alt+Tab with Shift or Ctrl held switches programs as well, so Tab is grabbed with Alt and
// every mix of those; F8 and the Windows keys are grabbed whatever is held.
constexpr std::array<KeyToGrab, 4> kKeys = {{
    {XK_Tab, true, "Alt+Tab"},
    {XK_Super_L, false, "the left Windows key"},
    {XK_Super_R, false, "the right Windows key"},
    {XK_F8, false, "F8"},
}};

// The keys that come in while they are held, read and dropped per wake-up; more are read on
// the next turn of the event loop.
constexpr int kMaxEventsPerWake = 512;

const char* const kNothingBlocked = "ALT-TAB, the Windows keys and F8 are not blocked.";

std::string joinedNames(const std::vector<std::string>& names)
{
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

bool inWaylandSession() { return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"); }

std::string noServerSentence()
{
    if (inWaylandSession())
        return std::string("This Wayland session offers no X server to take keys from (DISPLAY is not set): ")
            + kNothingBlocked + " Start Skelmar in a session with X (or with Xwayland) to block them.";
    return std::string("There is no X server to take keys from (DISPLAY is not set): ") + kNothingBlocked;
}

// Under Wayland the X server is Xwayland: it hears keys only while one of its own windows has
// the focus, and the compositor acts on its own shortcuts before any client hears them, so an
// X grab cannot take those away from it.
const char* const kWaylandSentence =
    "In a Wayland session Skelmar blocks these keys only while GTA2 has the focus, and never the "
    "shortcuts the desktop keeps for itself (on most desktops ALT-TAB and the Windows keys): the "
    "desktop acts on those before any program sees them. Turn them off in the desktop's keyboard "
    "settings, or log in to an X11 session, to keep them in the game.";

std::string heldSentence(const std::vector<std::string>& held, bool nothingBlocked)
{
    const bool one = held.size() == 1;
    std::string out = "Another program (usually the desktop's own shortcuts) already holds " + joinedNames(held)
        + ", so " + (one ? "it is" : "they are") + " not blocked.";
    if (nothingBlocked)
        out += std::string(" ") + kNothingBlocked;
    return out + " Free " + (one ? "it" : "them") + " in the desktop's keyboard settings to block "
        + (one ? "it" : "them") + " here.";
}

const char* const kLostSentence =
    "The connection to the X server was lost, so ALT-TAB, the Windows keys and F8 are no longer blocked.";

} // namespace

struct X11KeyGrab::Connection {
    explicit Connection(Display* d) : display(d)
    {
        XSetIOErrorExitHandler(d, &Connection::onLost, this);
        const auto maskOf = [d](KeySym keysym, unsigned int fallback) {
            const unsigned int mask = XkbKeysymToModifiers(d, keysym);
            return mask != 0 ? mask : fallback;
        };
        altMask = maskOf(XK_Alt_L, Mod1Mask);
        numLockMask = maskOf(XK_Num_Lock, Mod2Mask);
    }

    ~Connection()
    {
        notifier.reset();
        IoErrorGuard guard(display);
        if (!lost) {
            // Let go and wait until the server has done so: closing alone takes effect only
            // when the server notices, and keys pressed meanwhile would still be dropped.
            ErrorTrap trap(display);
            for (int screen = 0; screen < ScreenCount(display); ++screen)
                XUngrabKey(display, AnyKey, AnyModifier, RootWindow(display, screen));
            trap.failed();
        }
        XCloseDisplay(display);
    }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static void onLost(Display*, void* self) { static_cast<Connection*>(self)->lost = true; }

    // The keycodes whose first symbol is keysym: a keymap may put a key on more than one.
    std::vector<KeyCode> keycodesOf(KeySym keysym) const
    {
        std::vector<KeyCode> out;
        int minCode = 0, maxCode = 0, perCode = 0;
        XDisplayKeycodes(display, &minCode, &maxCode);
        KeySym* map = maxCode >= minCode ? XGetKeyboardMapping(display, KeyCode(minCode), maxCode - minCode + 1, &perCode)
                                         : nullptr;
        if (map && perCode > 0) {
            for (int code = minCode; code <= maxCode; ++code) {
                if (map[(code - minCode) * perCode] == keysym)
                    out.push_back(KeyCode(code));
            }
        }
        if (map)
            XFree(map);
        if (out.empty()) {
            if (const KeyCode code = XKeysymToKeycode(display, keysym))
                out.push_back(code);
        }
        return out;
    }

    // With NumLock or CapsLock on, the server sees those modifiers too and a grab made
    // without them does not fire.
    std::vector<unsigned int> modifierSetsFor(const KeyToGrab& key) const
    {
        if (!key.withAlt)
            return {AnyModifier};
        const std::array<unsigned int, 4> extras = {ShiftMask, ControlMask, LockMask, numLockMask};
        std::vector<unsigned int> out;
        for (unsigned int pick = 0; pick < (1u << extras.size()); ++pick) {
            unsigned int mask = altMask;
            for (size_t i = 0; i < extras.size(); ++i) {
                if (pick & (1u << i))
                    mask |= extras[i];
            }
            out.push_back(mask);
        }
        return out;
    }

    enum class Outcome { Grabbed, HeldByAnother, NotOnKeyboard };

    Outcome grabKey(const KeyToGrab& key)
    {
        const std::vector<KeyCode> codes = keycodesOf(key.keysym);
        if (codes.empty())
            return Outcome::NotOnKeyboard;
        const std::vector<unsigned int> modifierSets = modifierSetsFor(key);
        const auto forEachGrab = [&](auto&& action) {
            for (int screen = 0; screen < ScreenCount(display); ++screen) {
                for (KeyCode code : codes) {
                    for (unsigned int modifiers : modifierSets)
                        action(code, modifiers, RootWindow(display, screen));
                }
            }
        };
        bool refused = false;
        {
            // Another client's grab of the same key makes ours fail with BadAccess.
            ErrorTrap trap(display);
            forEachGrab([&](KeyCode code, unsigned int modifiers, Window root) {
                XGrabKey(display, code, modifiers, root, False, GrabModeAsync, GrabModeAsync);
            });
            refused = trap.failed();
        }
        if (!refused)
            return Outcome::Grabbed;
        // Half a key would be worse than none: the variants that did succeed go again.
        ErrorTrap trap(display);
        forEachGrab([&](KeyCode code, unsigned int modifiers, Window root) { XUngrabKey(display, code, modifiers, root); });
        trap.failed();
        return Outcome::HeldByAnother;
    }

    // The grabbed keys arrive here; they are read so they do not pile up, and dropped.
    void startDropping()
    {
        notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { dropEvents(); });
        dropEvents();
    }

    void dropEvents()
    {
        IoErrorGuard guard(display);
        int budget = kMaxEventsPerWake;
        while (!lost && budget > 0 && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            --budget;
        }
        if (lost) {
            notifier->setEnabled(false);
            return;
        }
        // Events already read into Xlib's queue would not wake the notifier again.
        if (budget == 0)
            QMetaObject::invokeMethod(notifier.get(), [this] { dropEvents(); }, Qt::QueuedConnection);
    }

    Display* display;
    unsigned int altMask = Mod1Mask;
    unsigned int numLockMask = Mod2Mask;
    std::unique_ptr<QSocketNotifier> notifier;
    bool lost = false;
};

X11KeyGrab::X11KeyGrab(QByteArray displayName) : displayName_(std::move(displayName)) {}

X11KeyGrab::~X11KeyGrab() { release(); }

bool X11KeyGrab::grab()
{
    if (isGrabbed())
        return true;
    connection_.reset();
    problem_.clear();

    const QByteArray name = displayName_.isEmpty() ? qgetenv("DISPLAY") : displayName_;
    if (name.isEmpty()) {
        problem_ = noServerSentence();
        return false;
    }
    Display* display = XOpenDisplay(name.constData());
    if (!display) {
        problem_ = "Could not connect to the X server \"" + name.toStdString() + "\": " + kNothingBlocked;
        return false;
    }
    std::unique_ptr<Connection> connection;
    {
        IoErrorGuard guard(display);
        connection = std::make_unique<Connection>(display);
    }

    bool anyGrabbed = false;
    std::vector<std::string> held;
    {
        IoErrorGuard guard(display);
        for (const KeyToGrab& key : kKeys) {
            switch (connection->grabKey(key)) {
            case Connection::Outcome::Grabbed:
                anyGrabbed = true;
                break;
            case Connection::Outcome::HeldByAnother:
                held.push_back(key.name);
                break;
            case Connection::Outcome::NotOnKeyboard:
                break; // a key that cannot be typed needs no blocking
            }
        }
    }
    if (connection->lost) {
        problem_ = kLostSentence;
        return false;
    }
    if (!held.empty())
        problem_ = heldSentence(held, !anyGrabbed);
    if (anyGrabbed && inWaylandSession())
        problem_ += (problem_.empty() ? "" : " ") + std::string(kWaylandSentence);
    if (!anyGrabbed) {
        if (problem_.empty())
            problem_ = std::string("The keyboard has none of these keys: ") + kNothingBlocked;
        return false;
    }
    connection->startDropping();
    connection_ = std::move(connection);
    return true;
}

void X11KeyGrab::release()
{
    connection_.reset();
    problem_.clear();
}

bool X11KeyGrab::isGrabbed() const { return connection_ && !connection_->lost; }

std::string X11KeyGrab::unavailable() const
{
    // Without Wayland there is always an X server: the program's own window is on it.
    const bool noServer = displayName_.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY");
    return noServer && inWaylandSession() ? noServerSentence() : std::string();
}

std::string X11KeyGrab::problem() const { return connection_ && connection_->lost ? kLostSentence : problem_; }

std::unique_ptr<KeyGrab> createNativeKeyGrab() { return std::make_unique<X11KeyGrab>(); }
