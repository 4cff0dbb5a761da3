#pragma once
#include "platform/KeyGrab.h"

#include <QObject>
#include <QString>

#include <functional>

// Blocks ALT-TAB, the Windows keys and F8 while the user wants it (the main window's
// "Disable ALT-TAB, left Windows key, right Windows key and F8" box) and ticks that box by
// itself at the two moments a game takes the screen: the network window of a joined game has
// come up, or that of a hosted game has gone (the game itself runs then). It does so only
// when the setting "DisableKeys" asks for it, and never unticks: the keys stay blocked after
// the game until the user unticks the box or the program ends.
class KeyBlocker : public QObject {
    Q_OBJECT
public:
    // `grab` is held for the blocker's whole life and let go at its end. `disableKeysSetting`
    // reads the setting "DisableKeys" at the moment the program would tick the box.
    KeyBlocker(KeyGrab& grab, std::function<bool()> disableKeysSetting, QObject* parent = nullptr);
    ~KeyBlocker() override;
    KeyBlocker(const KeyBlocker&) = delete;
    KeyBlocker& operator=(const KeyBlocker&) = delete;

    // The box ticked or unticked (by the user, or by the program through the calls below).
    // Ticking a ticked box tries again only for keys that are not blocked yet.
    void setWanted(bool wanted);
    bool isWanted() const { return wanted_; }
    // Keys are being blocked right now.
    bool isActive() const;
    // Why no key can be blocked at all here (the box is then offered disabled); empty when
    // ticking it can block keys.
    QString unavailable() const { return QString::fromStdString(grab_.unavailable()); }
    // Why keys are not blocked although the box is ticked, for the box's tooltip; empty when
    // all are blocked or the box is unticked.
    QString problem() const { return problem_; }

    // Called by the joining controller when GTA2's network window of the launched game is up.
    void joinedGameWindowFound();
    // Called by the hosting controller when GTA2's network window of the hosted game is gone.
    void hostedGameWindowClosed();

signals:
    // The box's state changed; the window mirrors it when the program ticked the box.
    void wantedChanged(bool wanted);
    // A tick could not block every key: reason is the sentence for the box's tooltip.
    void couldNotBlock(const QString& reason);
    // problem() changed (it is empty once every key is blocked or the box is unticked).
    void problemChanged(const QString& problem);

private:
    void tickIfTheSettingAsks();
    void setProblem(const QString& problem);

    KeyGrab& grab_;
    std::function<bool()> disableKeysSetting_;
    bool wanted_ = false;
    QString problem_;
};
