#pragma once

#include "document/VeskDocumentController.h"
#include "panel/VeskPanelController.h"

#include <QPointer>

// One open file as the shell sees it: its document and the window that shows it, both owned by the
// DocumentRegistry. A context kept after its file closed holds null pointers.
struct DocumentContext {
    QPointer<VeskDocumentController> documentController;
    QPointer<VeskPanelController> panelController;
};
