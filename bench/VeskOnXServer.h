#pragma once

// The real program started on an X server for the benchmarks that time what a person sees: the command,
// the window's first drawing and, with a real key, the file on disk.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <sys/types.h>
#include <xcb/xcb.h>

class QTemporaryDir;

using BenchClock = std::chrono::steady_clock;

// A window of the program drawn for the first time, and when the X server reported it.
struct DrawnWindow {
    xcb_window_t window;
    BenchClock::time_point drawnAt;
};

// Sees the first drawing into top-level windows. A window mapped is not yet a window shown: the program
// draws its content only after the X server's expose, a long list's much later, so the clock stops at the
// first drawing into the program's window. The window stays the program's own under a window manager's
// frame, so one rule serves with and without a manager.
class FirstDrawWatch {
public:
    FirstDrawWatch();
    ~FirstDrawWatch();
    FirstDrawWatch(const FirstDrawWatch&) = delete;
    FirstDrawWatch& operator=(const FirstDrawWatch&) = delete;

    bool isConnected() const;
    bool hasDamage() const { return m_damageNotify != 0; }

    // The window whose title starts with `titleStart` first drawn; nothing when none was by the deadline.
    std::optional<DrawnWindow> waitForWindow(const QByteArray& titleStart, BenchClock::time_point deadline);

private:
    bool negotiateDamageVersion();
    void watchDrawing(xcb_window_t window);
    xcb_generic_event_t* nextEvent(BenchClock::time_point deadline);
    bool hasTitleStart(xcb_window_t window, const QByteArray& titleStart);

    xcb_connection_t* m_connection;
    uint8_t m_damageNotify = 0;
};

// The one watch of the benchmark process, connected to DISPLAY before any program starts.
FirstDrawWatch& drawWatch();

// The benchmarks' main: runs them when DISPLAY names an X server the watch can use, else says why not and
// fails.
int runOnXServer(const char* benchmarkName, int argc, char** argv);

struct ListFile {
    QString path;
    // The window's title starts with the file's name.
    QByteArray titleStart;
};

// A generated list of `tasks` tasks in the folder.
ListFile writtenList(const QTemporaryDir& folder, int tasks);

// The command line and environment of one start, made before the clock runs. The home, runtime and settings
// folders are the start's own, so that no running Vesk takes the file and no files are restored.
class VeskCommand {
public:
    // `environment` adds variables ("NAME=value") to the start's.
    VeskCommand(const QString& home, const QString& listPath, const QStringList& environment = {});

    std::optional<pid_t> spawn();

private:
    QByteArrayList m_argumentText;
    QByteArrayList m_environmentText;
};

// Ends a started program and waits for it; whether it was still running when told to end.
bool stopVesk(pid_t process);
