#pragma once
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A Wine prefix of the test's own in a temporary folder, made with `wineboot -i` (WINEDEBUG
// and the Mono and Gecko installers off). Destroying it ends the prefix's wineserver, and
// with it every Wine program started in the prefix, also when the test failed halfway.
class WinePrefix {
public:
    enum class Loader {
        Wine,   // "wine", as the program runs GTA2 by default
        Wine64, // the 64-bit loader: its `reg` writes the 64-bit view unless told /reg:32
    };
    // The prefix's programs open their windows on `display` (":N"); with none, DISPLAY is
    // removed and nothing of Wine appears on an X server (Wine's desktop process would offer
    // a notification area there, which tests of the program's own icon rely on not being).
    explicit WinePrefix(Loader loader = Loader::Wine, const QByteArray& display = QByteArray());
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    // Runs wineboot -i; false with what it printed in `log` when that failed.
    bool boot(QString& log);

    QString folder() const { return dir_.path() + QStringLiteral("/prefix"); }
    // A scratch folder beside the prefix, gone with it.
    QString scratch() const { return dir_.path(); }
    // The loader to name as GTA2's runner, and the environment to run it in.
    const QString& runner() const { return runner_; }
    QProcessEnvironment environment() const { return env_; }

    // Runs the loader with arguments (e.g. "reg", "query", ...), waiting up to timeoutMs.
    // The exit code, -1 when it did not finish or crashed; its output in `output`.
    int run(const QStringList& arguments, int timeoutMs, QString* output = nullptr) const;

    // Wine's name for a file of this system: drive Z: is the Unix root.
    static QString windowsPath(const QString& unixPath);

private:
    int runProgram(const QString& program, const QStringList& arguments, int timeoutMs, QString* output) const;

    QTemporaryDir dir_;
    QString runner_;
    QProcessEnvironment env_;
    bool booted_ = false;
};
