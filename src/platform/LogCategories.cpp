/*
 * Defines the two categories the header declares, under their rule names.
 */
#include "platform/LogCategories.h"

Q_LOGGING_CATEGORY(lcShortcuts, "vesk.shortcuts")
Q_LOGGING_CATEGORY(lcInstance, "vesk.instance")
