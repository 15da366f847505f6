#pragma once

#include "document/VeskDocumentController.h"
#include "panel/VeskPanelController.h"

#include <memory>

// One open file: its document and the window that shows it.
struct DocumentContext {
    std::shared_ptr<VeskDocumentController> documentController;
    std::shared_ptr<VeskPanelController> panelController;
};
