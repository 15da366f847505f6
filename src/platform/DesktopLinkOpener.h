#pragma once

#include "core/session/LinkOpener.h"

// Opens web addresses in the desktop's default browser; any other kind of address is ignored, since the
// addresses come from task text.
class DesktopLinkOpener final : public LinkOpener {
public:
    void open(const QUrl& url) override;
};
