/*
 * Hands each Screenshot call to the fake portal with its options and message; the parent window is
 * ignored, and the portal's request path is the reply.
 */
#include "FakeScreenshotAdaptor.h"

#include "FakePortal.h"

FakeScreenshotAdaptor::FakeScreenshotAdaptor(FakePortal* portal)
    : QDBusAbstractAdaptor(portal), m_portal(portal) {}

QDBusObjectPath FakeScreenshotAdaptor::Screenshot(const QString&, const QVariantMap& options,
                                                  const QDBusMessage& call) {
    return m_portal->screenshot(options, call);
}
