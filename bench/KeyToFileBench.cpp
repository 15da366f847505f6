// A committed change from a person's key to the file durably replaced: the real program on an X server, a key
// sent through XTest as a keyboard's would be, the clock stopped when the program has replaced the file and
// synced its folder. Each key is paired with a raw save of the same bytes on the same disk (write, sync,
// rename, folder sync), alternated in one run; the counter "vs_raw_save" is the ratio of their medians, and
// "slow_keys" and "slow_raw_saves" count those that took more than one and a half times their median.
#include "RawSave.h"
#include "VeskOnXServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {

using namespace std::chrono_literals;

constexpr auto windowTimeout = 30s;
constexpr auto saveTimeout = 10s;
// Lets the program finish drawing the last change before the next key, as a person's pause would.
constexpr auto pauseBetweenKeys = 100ms;

constexpr xcb_keysym_t controlKey = 0xffe3;
constexpr xcb_keysym_t downKey = 0xff54;
constexpr xcb_keysym_t letterJ = 0x006a;
constexpr xcb_keysym_t letterK = 0x006b;

double seconds(BenchClock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Keys sent through the X server's test extension, which it delivers as if typed.
class TestKeyboard {
public:
    TestKeyboard()
        : m_connection(xcb_connect(nullptr, nullptr)), m_symbols(xcb_key_symbols_alloc(m_connection)) {}
    ~TestKeyboard() {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    TestKeyboard(const TestKeyboard&) = delete;
    TestKeyboard& operator=(const TestKeyboard&) = delete;

    bool isReady() const {
        const xcb_query_extension_reply_t* test = xcb_get_extension_data(m_connection, &xcb_test_id);
        return xcb_connection_has_error(m_connection) == 0 && test && test->present;
    }

    void focus(xcb_window_t window) {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    // Sends the key's press and release, with Control held around them when asked; returns once the server
    // has them.
    void type(xcb_keysym_t key, bool withControl = false) {
        if (withControl)
            send(XCB_KEY_PRESS, controlKey);
        send(XCB_KEY_PRESS, key);
        send(XCB_KEY_RELEASE, key);
        if (withControl)
            send(XCB_KEY_RELEASE, controlKey);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    void send(uint8_t type, xcb_keysym_t key) {
        const std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
            xcb_key_symbols_get_keycode(m_symbols, key), &std::free);
        if (codes && codes.get()[0] != XCB_NO_SYMBOL)
            xcb_test_fake_input(m_connection, type, codes.get()[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    xcb_connection_t* m_connection;
    xcb_key_symbols_t* m_symbols;
};

// A folder watched for a file of it being saved: replaced by a rename onto it, or written in place.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder)
        : m_folder(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
          m_notify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(m_notify, QFile::encodeName(folder).constData(),
                            IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE);
    }
    ~FolderWatch() {
        ::close(m_notify);
        ::close(m_folder);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    void forgetEarlierChanges() {
        while (::read(m_notify, m_events, sizeof m_events) > 0) {
        }
    }

    // Whether the file named `name` was saved durably before the deadline. A file swapped with its new text
    // is durable once the saving program has synced the folder, which it does before removing the file it
    // took out: the clock stops at that removal. After a plain rename or a write in place, the folder is
    // synced here.
    bool waitForDurableSave(const QByteArray& name, BenchClock::time_point deadline) {
        bool replaced = false;
        std::optional<QByteArray> takenOut;
        for (;;) {
            const ssize_t length = ::read(m_notify, m_events, sizeof m_events);
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(m_events + offset);
                offset += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0)
                    continue;
                const QByteArray eventName(event->name);
                if (eventName == name)
                    replaced = true;
                else if (event->mask & IN_MOVED_TO)
                    takenOut = eventName;
                else if (event->mask & IN_DELETE && eventName == takenOut)
                    return true;
            }
            if (replaced && !takenOut && length <= 0) {
                sync();
                return true;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - BenchClock::now());
            if (left <= 0ms)
                return false;
            pollfd notify{m_notify, POLLIN, 0};
            ::poll(&notify, 1, int(left.count()));
        }
    }

    void sync() const { ::fsync(m_folder); }

private:
    int m_folder;
    int m_notify;
    alignas(inotify_event) char m_events[4096];
};

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// How many took more than one and a half times the median.
double slowOnes(const std::vector<double>& seconds) {
    const double typical = median(seconds);
    return double(std::count_if(seconds.begin(), seconds.end(), [&](double s) { return s > 1.5 * typical; }));
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BM_KeyToFileDurablyReplaced(benchmark::State& state) {
    TestKeyboard keyboard;
    if (!keyboard.isReady())
        return state.SkipWithError("the X server has no test extension to send keys with");
    // In the build folder rather than /tmp, which may be a memory file system where syncing costs nothing.
    const QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/key-to-file-XXXXXX"));
    const QTemporaryDir home;
    const ListFile list = writtenList(folder, int(state.range(0)));
    const QByteArray name = QFile::encodeName(QFileInfo(list.path).fileName());
    QDir(folder.path()).mkdir(QStringLiteral("raw"));
    const QString rawFolder = folder.filePath(QStringLiteral("raw"));

    VeskCommand command(home.path(), list.path);
    const std::optional<pid_t> process = command.spawn();
    if (!process)
        return state.SkipWithError("could not start " VESK_PROGRAM);
    const std::optional<DrawnWindow> shown =
        drawWatch().waitForWindow(list.titleStart, BenchClock::now() + windowTimeout);
    if (!shown) {
        stopVesk(*process);
        return state.SkipWithError("Vesk drew no window for the list within 30 s");
    }
    keyboard.focus(shown->window);
    std::this_thread::sleep_for(500ms);
    keyboard.type(downKey);
    std::this_thread::sleep_for(500ms);

    FolderWatch watch(folder.path());
    std::vector<double> keySeconds;
    std::vector<double> rawSeconds;
    bool down = true;
    for (auto _ : state) {
        watch.forgetEarlierChanges();
        const BenchClock::time_point start = BenchClock::now();
        keyboard.type(down ? letterJ : letterK, true);
        if (!watch.waitForDurableSave(name, start + saveTimeout)) {
            stopVesk(*process);
            return state.SkipWithError("a moved task reached no file within 10 s");
        }
        keySeconds.push_back(seconds(BenchClock::now() - start));
        state.SetIterationTime(keySeconds.back());
        down = !down;
        // The removal of the file the swap took out, made after the program's own sync, is written to the
        // disk with the next change of the file system; untimed here, so the raw save does not carry it.
        watch.sync();
        std::this_thread::sleep_for(pauseBetweenKeys);
        rawSeconds.push_back(rawSaveSeconds(rawFolder, fileBytes(list.path)));
    }
    stopVesk(*process);
    const double medianKey = median(keySeconds);
    state.counters["slow_keys"] = slowOnes(keySeconds);
    state.counters["slow_raw_saves"] = slowOnes(rawSeconds);
    state.counters["key_ms"] = 1000 * medianKey;
    state.counters["raw_save_ms"] = 1000 * median(rawSeconds);
    state.counters["vs_raw_save"] = medianKey / median(rawSeconds);
}
BENCHMARK(BM_KeyToFileDurablyReplaced)
    ->ArgName("tasks")
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->MinTime(2.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runOnXServer("key_to_file_bench", argc, argv);
}
