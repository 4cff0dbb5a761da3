#pragma once
#include "platform/KeyGrab.h"

// The keys taken from every program through a low-level keyboard hook. Windows calls the
// hook on the thread that set it, between that thread's window messages, for the key events
// of the whole desktop; it swallows the game-interrupting keys and passes every other one on.
// Windows ends the hook with the thread, so the keys come back also when the program ends
// without releasing them.
class Win32KeyGrab : public KeyGrab {
public:
    Win32KeyGrab() = default;
    ~Win32KeyGrab() override;
    Win32KeyGrab(const Win32KeyGrab&) = delete;
    Win32KeyGrab& operator=(const Win32KeyGrab&) = delete;

    bool grab() override;
    void release() override;
    bool isGrabbed() const override;
    std::string problem() const override;

private:
    void* hook_ = nullptr; // HHOOK
    std::string problem_;
};
