#pragma once

#include <QString>

// The desktop around the program: its file manager and its settings.
namespace DesktopWorkspace {

// Shows the file selected in the desktop's file manager, or at least opens its folder with the desktop's
// default handler; false when neither could be done.
bool revealFile(const QString& path);
// Whether this desktop has a settings page, known to this program, where the user allows screen capture for
// an application.
bool hasScreenCaptureSettings();
// Opens that page; false when there is none or its program could not start.
bool openScreenCaptureSettings();

} // namespace DesktopWorkspace
