// A window taller than its screen, on a real X server whose window manager frames it as a loaded one may: it
// tells the frame's size (_NET_FRAME_EXTENTS) and puts the window into its frame window at once, but gives
// the frame window its size only once the window has settled in it, and tells the window nothing then. The
// window manager is the test's own, on a second connection.
#include "platform/AvailableAreaPlacement.h"
#include "platform/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <xcb/xcb.h>

namespace {

// Manages one window: it does what the window asks before it is mapped, then keeps it in a frame window that
// holds the window's place under its static gravity. The frame window is one pixel square until
// `sizeFrame()`, unless it `sizesFrameAtOnce`.
class SlowFramingWindowManager {
public:
    SlowFramingWindowManager(QMargins extents, bool sizesFrameAtOnce)
        : m_connection(xcb_connect(nullptr, nullptr)), m_extents(extents), m_isFrameSized(sizesFrameAtOnce) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* error =
            xcb_request_check(m_connection, xcb_change_window_attributes_checked(m_connection, m_root,
                                                                                 XCB_CW_EVENT_MASK, &events));
        m_isManaging = !error;
        std::free(error);
    }
    ~SlowFramingWindowManager() { xcb_disconnect(m_connection); }

    bool isManaging() const { return m_isManaging; }
    // How many times the framed window has asked for a new place.
    int framedRequests() const { return m_framedRequests; }
    // Where the framed window is, on the screen.
    QRect clientPlace() const { return m_clientPlace; }

    void handleEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & ~0x80) {
            case XCB_MAP_REQUEST:
                manage(reinterpret_cast<xcb_map_request_event_t*>(event)->window);
                break;
            case XCB_CONFIGURE_REQUEST:
                configure(*reinterpret_cast<xcb_configure_request_event_t*>(event));
                break;
            default:
                break;
            }
            std::free(event);
        }
        xcb_flush(m_connection);
    }

    // A property of the window that changes after each of its requests is done, so that when the window hears
    // of the change, it has heard all that came of the request.
    static constexpr QByteArrayView markProperty = "VESK_TEST_MARK";

    void sizeFrame() {
        m_isFrameSized = true;
        placeFrame();
        xcb_flush(m_connection);
    }

    QRect frameOnScreen() const { return geometryOf(m_frame); }
    QRect screen() const { return geometryOf(m_root); }

private:
    QRect geometryOf(xcb_window_t window) const {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        const QRect geometry = reply ? QRect(reply->x, reply->y, reply->width, reply->height) : QRect();
        std::free(reply);
        return geometry;
    }

    void manage(xcb_window_t window) {
        m_client = window;
        m_clientPlace = geometryOf(window);
        setClientProperty("_NET_FRAME_EXTENTS", {uint32_t(m_extents.left()), uint32_t(m_extents.right()),
                                                 uint32_t(m_extents.top()), uint32_t(m_extents.bottom())});
        m_frame = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_frame, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_reparent_window(m_connection, m_client, m_frame, int16_t(m_extents.left()),
                            int16_t(m_extents.top()));
        placeFrame();
        tellClientItsPlace();
        xcb_map_window(m_connection, m_client);
        xcb_map_window(m_connection, m_frame);
    }

    void configure(const xcb_configure_request_event_t& request) {
        if (request.window != m_client) {
            const std::array<uint32_t, 4> values{uint32_t(request.x), uint32_t(request.y), request.width,
                                                 request.height};
            xcb_configure_window(m_connection, request.window,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 values.data());
            return;
        }
        ++m_framedRequests;
        if (request.value_mask & XCB_CONFIG_WINDOW_X)
            m_clientPlace.moveLeft(request.x);
        if (request.value_mask & XCB_CONFIG_WINDOW_Y)
            m_clientPlace.moveTop(request.y);
        if (request.value_mask & XCB_CONFIG_WINDOW_WIDTH)
            m_clientPlace.setWidth(request.width);
        if (request.value_mask & XCB_CONFIG_WINDOW_HEIGHT)
            m_clientPlace.setHeight(request.height);
        const std::array<uint32_t, 2> size{uint32_t(m_clientPlace.width()), uint32_t(m_clientPlace.height())};
        xcb_configure_window(m_connection, m_client, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             size.data());
        placeFrame();
        tellClientItsPlace();
        setClientProperty(markProperty, {uint32_t(m_framedRequests)});
    }

    void setClientProperty(QByteArrayView name, std::initializer_list<uint32_t> values) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_client,
                            X11Connection::atom(m_connection, name).value(), XCB_ATOM_CARDINAL, 32,
                            uint32_t(values.size()), std::data(values));
    }

    // Around the window's place.
    void placeFrame() {
        const QRect frame = m_clientPlace.marginsAdded(m_extents);
        const std::array<uint32_t, 4> place{uint32_t(frame.x()), uint32_t(frame.y()),
                                            uint32_t(m_isFrameSized ? frame.width() : 1),
                                            uint32_t(m_isFrameSized ? frame.height() : 1)};
        xcb_configure_window(m_connection, m_frame,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             place.data());
    }

    // Its place on the screen, which a window inside a frame cannot see for itself.
    void tellClientItsPlace() {
        xcb_configure_notify_event_t notice{};
        notice.response_type = XCB_CONFIGURE_NOTIFY;
        notice.event = m_client;
        notice.window = m_client;
        notice.x = int16_t(m_clientPlace.x());
        notice.y = int16_t(m_clientPlace.y());
        notice.width = uint16_t(m_clientPlace.width());
        notice.height = uint16_t(m_clientPlace.height());
        // An event goes out as 32 bytes, more than this one's fields.
        char sent[32] = {};
        std::memcpy(sent, &notice, sizeof notice);
        xcb_send_event(m_connection, 0, m_client, XCB_EVENT_MASK_STRUCTURE_NOTIFY, sent);
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    QMargins m_extents;
    bool m_isFrameSized;
    bool m_isManaging = false;
    xcb_window_t m_client = XCB_WINDOW_NONE;
    xcb_window_t m_frame = XCB_WINDOW_NONE;
    QRect m_clientPlace;
    int m_framedRequests = 0;
};

// Counts the changes of the window manager's mark as Qt's connection hands them out, each after all the
// events before it.
class MarksSeen final : public QAbstractNativeEventFilter {
public:
    MarksSeen()
        : m_atom(
              X11Connection::atom(X11Connection::current(), SlowFramingWindowManager::markProperty).value()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~MarksSeen() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType == "xcb_generic_event_t" && (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY &&
            static_cast<const xcb_property_notify_event_t*>(message)->atom == m_atom)
            ++m_count;
        return false;
    }
    int count() const { return m_count; }

private:
    xcb_atom_t m_atom;
    int m_count = 0;
};

QRect inDevicePixels(const QRect& rect, qreal ratio) {
    return QRect(rect.topLeft() * ratio, rect.size() * ratio);
}

TEST(WindowFraming, AWindowTallerThanItsScreenLiesInsideItOnceItsFrameIsSizedHoweverLate) {
    const struct {
        const char* name;
        bool sizesFrameAtOnce;
    } cases[] = {
        {"a frame window sized with the window's framing", true},
        {"a frame window a pixel square until the window has settled in it", false},
    };
    for (const auto& [name, sizesFrameAtOnce] : cases) {
        SCOPED_TRACE(name);
        // In the X server's pixels, which the scale of two makes twice Qt's.
        SlowFramingWindowManager manager(QMargins(2, 40, 2, 2), sizesFrameAtOnce);
        ASSERT_TRUE(manager.isManaging()) << "another window manager runs";
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window(nullptr, Qt::Tool);
        auto* placement = new AvailableAreaPlacement(&window);
        placement->setResizable(false);
        placement->setPreferredSize(QSize(area.width() / 2, area.height() * 2));
        window.resize(placement->preferredSize());
        window.move(area.center() - window.rect().center());
        window.show();
        // The window has asked for its place in the frame, got it and heard all of it.
        MarksSeen marksSeen;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            manager.handleEvents();
            if (manager.framedRequests() == 0 || marksSeen.count() < manager.framedRequests())
                return false;
            return inDevicePixels(window.geometry(), window.devicePixelRatio()) == manager.clientPlace();
        }));
        // Qt works the frame out from the frame window as it is now, as a loaded program may before the
        // window manager is done with it, and keeps what it found until the window hears of a change again.
        (void)window.frameGeometry();
        manager.sizeFrame();
        const bool isInside = QTest::qWaitFor([&] {
            manager.handleEvents();
            return manager.screen().contains(manager.frameOnScreen());
        });
        EXPECT_TRUE(isInside) << "the frame lies at " << qPrintable(QDebug::toString(manager.frameOnScreen()))
                              << " on a screen of " << qPrintable(QDebug::toString(manager.screen()));
    }
}

} // namespace
