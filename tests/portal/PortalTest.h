#pragma once

#include "FakePortal.h"
#include "PrivateSessionBus.h"

#include <QGuiApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

// A private session bus for the program, with the fake portal on it once `startPortal` runs. The session
// reads as Wayland, so the program looks for the portal.
class PortalTest : public ::testing::Test {
protected:
    PortalTest() {
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("WAYLAND_DISPLAY", "wayland-test");
        QGuiApplication::setDesktopFileName(QStringLiteral("vesk"));
        EXPECT_TRUE(m_bus.isRunning()) << "dbus-daemon did not start";
    }
    ~PortalTest() override {
        if (m_portal)
            m_portal->thaw();
        m_portalThread.quit();
        m_portalThread.wait();
    }

    FakePortal& startPortal() {
        m_portal = new FakePortal(m_bus.connect(QStringLiteral("portal")));
        m_portal->moveToThread(&m_portalThread);
        // Deleted on its own thread, as D-Bus objects have to be.
        QObject::connect(&m_portalThread, &QThread::finished, m_portal, &QObject::deleteLater);
        m_portalThread.start();
        return *m_portal;
    }

    PrivateSessionBus m_bus;
    QDBusConnection m_program = m_bus.connect(QStringLiteral("program"));
    QThread m_portalThread;
    FakePortal* m_portal = nullptr;
};
