/*
 * Passes only http and https links, compared in lower case, to the desktop.
 */
#include "platform/DesktopLinkOpener.h"

#include <QDesktopServices>

void DesktopLinkOpener::open(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        QDesktopServices::openUrl(url);
}
