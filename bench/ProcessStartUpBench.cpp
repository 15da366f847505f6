// Start-up of the whole program, from the command to its window shown on the X server, with one long list
// against the same with a 3-task file in the same run (the counter "vs_3_tasks"). Unlike start_up_bench it
// counts what every start pays too: the process, Qt and the connection to the display. The X server tells
// of the window's first drawing itself, so no polling adds to the time.
#include "RealisticList.h"

#include <QByteArrayList>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/damage.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Longer than any start-up measured by far; reached only when the program fails to show its window.
constexpr auto windowTimeout = 30s;

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, FreeDeleter>;

// Sees the first drawing into top-level windows. A window mapped is not yet a window shown: the program
// draws its content only after the X server's expose, a long list's much later, so the clock stops at the
// first drawing into the program's window. The window stays the program's own under a window manager's
// frame, so one rule serves with and without a manager.
class FirstDrawWatch {
public:
    FirstDrawWatch() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (!isConnected())
            return;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present || !negotiateDamageVersion())
            return;
        m_damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
        // Selected before any program starts, so that each of its windows is watched from its creation on.
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &events);
        xcb_flush(m_connection);
    }
    ~FirstDrawWatch() { xcb_disconnect(m_connection); }
    FirstDrawWatch(const FirstDrawWatch&) = delete;
    FirstDrawWatch& operator=(const FirstDrawWatch&) = delete;

    bool isConnected() const { return xcb_connection_has_error(m_connection) == 0; }
    bool hasDamage() const { return m_damageNotify != 0; }

    // When a window whose title starts with `titleStart` was first drawn; nothing when none was by the
    // deadline.
    std::optional<Clock::time_point> waitForWindow(const QByteArray& titleStart, Clock::time_point deadline) {
        while (ReplyPointer<xcb_generic_event_t> event{nextEvent(deadline)}) {
            const Clock::time_point seen = Clock::now();
            const uint8_t type = event->response_type & ~0x80;
            if (type == XCB_CREATE_NOTIFY) {
                watchDrawing(reinterpret_cast<const xcb_create_notify_event_t*>(event.get())->window);
            } else if (type == m_damageNotify) {
                const xcb_window_t drawn =
                    reinterpret_cast<const xcb_damage_notify_event_t*>(event.get())->drawable;
                if (hasTitleStart(drawn, titleStart))
                    return seen;
            }
        }
        return std::nullopt;
    }

private:
    bool negotiateDamageVersion() {
        const ReplyPointer<xcb_damage_query_version_reply_t> reply{xcb_damage_query_version_reply(
            m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr)};
        return reply != nullptr;
    }

    // The server reports the window's first drawing once; the report ends with the window.
    void watchDrawing(xcb_window_t window) {
        xcb_damage_create(m_connection, xcb_generate_id(m_connection), window,
                          XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(m_connection);
    }

    xcb_generic_event_t* nextEvent(Clock::time_point deadline) {
        while (isConnected()) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
                return event;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left <= 0ms)
                break;
            pollfd connection{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&connection, 1, int(left.count()));
        }
        return nullptr;
    }

    // WM_NAME holds the title in Latin-1 or compound text; either keeps an ASCII start as it is.
    bool hasTitleStart(xcb_window_t window, const QByteArray& titleStart) {
        const xcb_get_property_cookie_t cookie = xcb_get_property(
            m_connection, false, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        const ReplyPointer<xcb_get_property_reply_t> reply{
            xcb_get_property_reply(m_connection, cookie, nullptr)};
        if (!reply)
            return false;
        const QByteArray title(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
        return title.startsWith(titleStart);
    }

    xcb_connection_t* m_connection;
    uint8_t m_damageNotify = 0;
};

FirstDrawWatch& drawWatch() {
    static FirstDrawWatch watch;
    return watch;
}

struct ListFile {
    QString path;
    // The window's title starts with the file's name.
    QByteArray titleStart;
};

ListFile writtenList(const QTemporaryDir& folder, int tasks) {
    const QString name = QStringLiteral("Tasks%1").arg(tasks);
    ListFile list{folder.filePath(name + QStringLiteral(".vesk")), name.toUtf8() + ' '};
    writeRealisticList(list.path, tasks);
    return list;
}

// The command line and environment of one start, made before the clock runs. The home, runtime and settings
// folders are the start's own, so that no running Vesk takes the file and no files are restored.
class VeskCommand {
public:
    VeskCommand(const QString& home, const QString& listPath) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const QString& variable : environment.toStringList())
            m_environmentText.append(variable.toLocal8Bit());
        m_argumentText = {QByteArray(VESK_PROGRAM), QFile::encodeName(listPath)};
    }

    std::optional<pid_t> spawn() {
        std::vector<char*> arguments = pointers(m_argumentText);
        std::vector<char*> environment = pointers(m_environmentText);
        pid_t process = 0;
        if (posix_spawn(&process, VESK_PROGRAM, nullptr, nullptr, arguments.data(), environment.data()) != 0)
            return std::nullopt;
        return process;
    }

private:
    static std::vector<char*> pointers(QByteArrayList& texts) {
        std::vector<char*> result;
        for (QByteArray& text : texts)
            result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    }

    QByteArrayList m_argumentText;
    QByteArrayList m_environmentText;
};

// From the command to the window shown; the program is stopped again untimed. Nothing, and the benchmark's
// error, when it showed none.
std::optional<double> processStartUpSeconds(const ListFile& list, benchmark::State& state) {
    const QTemporaryDir home;
    VeskCommand command(home.path(), list.path);
    const Clock::time_point start = Clock::now();
    const std::optional<pid_t> process = command.spawn();
    if (!process) {
        state.SkipWithError("could not start " VESK_PROGRAM);
        return std::nullopt;
    }
    const std::optional<Clock::time_point> shown =
        drawWatch().waitForWindow(list.titleStart, start + windowTimeout);
    ::kill(*process, SIGTERM);
    int status = 0;
    ::waitpid(*process, &status, 0);
    if (!shown) {
        const bool endedByItself = !WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM;
        state.SkipWithError(endedByItself ? "Vesk ended before it drew a window for the list"
                                          : "Vesk drew no window for the list within 30 s");
        return std::nullopt;
    }
    return std::chrono::duration<double>(*shown - start).count();
}

std::optional<double> smallListStartUpSeconds(const QTemporaryDir& folder, benchmark::State& state) {
    const ListFile list = writtenList(folder, 3);
    constexpr int rounds = 5;
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        const std::optional<double> seconds = processStartUpSeconds(list, state);
        if (!seconds)
            return std::nullopt;
        total += *seconds;
    }
    return total / rounds;
}

void BM_ProcessStartUp(benchmark::State& state) {
    const QTemporaryDir folder;
    const std::optional<double> small = smallListStartUpSeconds(folder, state);
    if (!small)
        return;
    const ListFile list = writtenList(folder, int(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        const std::optional<double> seconds = processStartUpSeconds(list, state);
        if (!seconds)
            return;
        state.SetIterationTime(*seconds);
        total += *seconds;
    }
    state.counters["vs_3_tasks"] = total / double(state.iterations()) / *small;
}
BENCHMARK(BM_ProcessStartUp)
    ->ArgName("tasks")
    ->Arg(3)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    // A start takes a fifth of a second or more: half a second would time one or two.
    ->MinTime(2.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs(
            "process_start_up_bench starts Vesk on an X server, and DISPLAY is not set: run it through "
            "tests/e2e/with-xvfb.sh or on a desktop.\n",
            stderr);
        return 1;
    }
    if (!drawWatch().isConnected()) {
        std::fprintf(stderr, "process_start_up_bench could not connect to the X server at DISPLAY=%s.\n",
                     qgetenv("DISPLAY").constData());
        return 1;
    }
    if (!drawWatch().hasDamage()) {
        std::fputs(
            "process_start_up_bench sees windows drawn through the X server's DAMAGE extension, which this "
            "server lacks.\n",
            stderr);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
