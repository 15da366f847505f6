#pragma once

#include <QLoggingCategory>

// Diagnostics by subsystem, so that one can be turned up or down with QT_LOGGING_RULES (for example
// "vesk.shortcuts.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcShortcuts)
Q_DECLARE_LOGGING_CATEGORY(lcInstance)
