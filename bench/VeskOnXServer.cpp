/*
 * Watches an X server for the first drawing into a program's window, and starts and stops that
 * program for the timed benchmarks. The single watch from drawWatch() connects through DISPLAY and
 * selects creation events on the root window. waitForWindow then gives each new window a DAMAGE
 * object and matches each damage report against the window's title until the deadline.
 * runOnXServer checks the connection and DAMAGE before any benchmark runs. writtenList and
 * VeskCommand prepare the file, arguments and environment before the clock starts, spawn() starts
 * the program, and stopVesk ends it.
 */
#include "VeskOnXServer.h"

#include "RealisticList.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>
#include <xcb/damage.h>

namespace {

using namespace std::chrono_literals;

// xcb hands out replies and events from malloc, so they must be released with free; ReplyPointer
// does this on every return path.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, FreeDeleter>;

// Builds the null-terminated char* array that posix_spawn takes for argv and envp. The pointers
// point into the QByteArrays of `texts`, so they are valid only while that list lives unchanged.
std::vector<char*> pointers(QByteArrayList& texts) {
    std::vector<char*> result;
    for (QByteArray& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

// xcb_connect returns a connection object even on failure, so errors are read through
// isConnected(). Any failure here leaves m_damageNotify at 0, which hasDamage() reports as no
// DAMAGE.
FirstDrawWatch::FirstDrawWatch() : m_connection(xcb_connect(nullptr, nullptr)) {
    if (!isConnected())
        return;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
    if (!damage || !damage->present || !negotiateDamageVersion())
        return;
    // DAMAGE events are numbered from the extension's first_event, so the notify type is that base
    // plus XCB_DAMAGE_NOTIFY's offset.
    m_damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
    // Selected before any program starts, so that each of its windows is watched from its creation on.
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The root of the connection's first screen; new top-level windows are its children, so they
    // are reported here.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(m_connection);
}

FirstDrawWatch::~FirstDrawWatch() {
    xcb_disconnect(m_connection);
}

bool FirstDrawWatch::isConnected() const {
    return xcb_connection_has_error(m_connection) == 0;
}

// The loop ends when nextEvent returns null, at the deadline or on a broken connection. The time
// is taken right after the event is read, so the title query's round trip is not counted in the
// drawing time.
std::optional<DrawnWindow> FirstDrawWatch::waitForWindow(const QByteArray& titleStart,
                                                         BenchClock::time_point deadline) {
    while (ReplyPointer<xcb_generic_event_t> event{nextEvent(deadline)}) {
        const BenchClock::time_point seen = BenchClock::now();
        // The top bit of response_type marks events sent by another client, so masking it lets
        // those match too.
        const uint8_t type = event->response_type & ~0x80;
        if (type == XCB_CREATE_NOTIFY) {
            // Every new top-level window is watched, whatever its title; the title is checked only
            // when its drawing is reported.
            watchDrawing(reinterpret_cast<const xcb_create_notify_event_t*>(event.get())->window);
        } else if (type == m_damageNotify) {
            const xcb_window_t drawn =
                reinterpret_cast<const xcb_damage_notify_event_t*>(event.get())->drawable;
            // A report from a window with another title is passed over and waiting goes on; the
            // first matching report wins.
            if (hasTitleStart(drawn, titleStart))
                return DrawnWindow{drawn, seen};
        }
    }
    return std::nullopt;
}

bool FirstDrawWatch::negotiateDamageVersion() {
    const ReplyPointer<xcb_damage_query_version_reply_t> reply{
        xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr)};
    // A null reply means the server refused the version query, and the extension then counts as
    // missing.
    return reply != nullptr;
}

// The server reports the window's first drawing once; the report ends with the window.
void FirstDrawWatch::watchDrawing(xcb_window_t window) {
    xcb_damage_create(m_connection, xcb_generate_id(m_connection), window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    // Flushed at once so that tracking starts before the program can draw.
    xcb_flush(m_connection);
}

// Events already queued are taken first. Only then does it block on the connection's socket, for
// at most the time left. Returns null at the deadline or when the connection breaks; the caller
// frees what is returned.
xcb_generic_event_t* FirstDrawWatch::nextEvent(BenchClock::time_point deadline) {
    while (isConnected()) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            return event;
        // Rounding up keeps a remainder below a millisecond waiting, not busy looping. For
        // example, 0.3 ms left becomes a 1 ms poll, not a 0 ms one.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - BenchClock::now());
        if (left <= 0ms)
            break;
        // The poll result is not checked; the loop polls xcb again and rechecks the deadline
        // either way.
        pollfd connection{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&connection, 1, int(left.count()));
    }
    return nullptr;
}

// WM_NAME holds the title in Latin-1 or compound text; either keeps an ASCII start as it is.
bool FirstDrawWatch::hasTitleStart(xcb_window_t window, const QByteArray& titleStart) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(m_connection, false, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    const ReplyPointer<xcb_get_property_reply_t> reply{xcb_get_property_reply(m_connection, cookie, nullptr)};
    // A failed request, for example for a window already gone, counts as no match.
    if (!reply)
        return false;
    const QByteArray title(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    return title.startsWith(titleStart);
}

// A function-local static, built on the first call. xServerIsReady makes that call, so the root
// window is watched before any benchmark spawns a program.
FirstDrawWatch& drawWatch() {
    static FirstDrawWatch watch;
    return watch;
}

namespace {

// Checks, in order, that DISPLAY is set, that the watch connected and that DAMAGE is present. It
// stops at the first failure with its reason on stderr.
bool xServerIsReady(const char* benchmarkName) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr,
                     "%s starts Vesk on an X server, and DISPLAY is not set: run it through "
                     "tests/e2e/with-xvfb.sh or on a desktop.\n",
                     benchmarkName);
        return false;
    }
    if (!drawWatch().isConnected()) {
        std::fprintf(stderr, "%s could not connect to the X server at DISPLAY=%s.\n", benchmarkName,
                     qgetenv("DISPLAY").constData());
        return false;
    }
    if (!drawWatch().hasDamage()) {
        std::fprintf(
            stderr,
            "%s sees windows drawn through the X server's DAMAGE extension, which this server lacks.\n",
            benchmarkName);
        return false;
    }
    return true;
}

} // namespace

// Returns 1 without running any benchmark when the server is unusable. Otherwise Google Benchmark
// parses its own arguments and runs the selected benchmarks.
int runOnXServer(const char* benchmarkName, int argc, char** argv) {
    if (!xServerIsReady(benchmarkName))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

ListFile writtenList(const QTemporaryDir& folder, int tasks) {
    const QString name = QStringLiteral("Tasks%1").arg(tasks);
    // The title start is the name plus a space. For example, 10 tasks gives "Tasks10.vesk" and
    // "Tasks10 ". The space keeps that start from matching a window titled "Tasks100 …".
    ListFile list{folder.filePath(name + QStringLiteral(".vesk")), name.toUtf8() + ' '};
    writeRealisticList(list.path, tasks);
    return list;
}

// Starts from the whole process environment and points home, runtime and config folders at `home`.
VeskCommand::VeskCommand(const QString& home, const QString& listPath, const QStringList& added) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Each added variable is split at its first '=', so "A=b=c" sets A to "b=c". Added variables
    // come after the fixed ones, so they can override them.
    for (const QString& variable : added)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    for (const QString& variable : environment.toStringList())
        m_environmentText.append(variable.toLocal8Bit());
    m_argumentText = {QByteArray(VESK_PROGRAM), QFile::encodeName(listPath)};
}

// Spawns without file actions or attributes, so the child inherits the benchmark's open
// descriptors. Returns no value when posix_spawn fails, else the new process id.
std::optional<pid_t> VeskCommand::spawn() {
    std::vector<char*> arguments = pointers(m_argumentText);
    std::vector<char*> environment = pointers(m_environmentText);
    pid_t process = 0;
    if (posix_spawn(&process, VESK_PROGRAM, nullptr, nullptr, arguments.data(), environment.data()) != 0)
        return std::nullopt;
    return process;
}

// Sends SIGTERM and waits for the process to be reaped. It gives true only when SIGTERM itself
// ended the program. A program that had already exited, or that exited normally on the signal,
// gives false.
bool stopVesk(pid_t process) {
    ::kill(process, SIGTERM);
    int status = 0;
    ::waitpid(process, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
}
