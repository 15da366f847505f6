#pragma once

#include <QString>

// The desktop around the program: its file manager and its settings.
namespace DesktopWorkspace {

// Shows the file selected in the desktop's file manager, or at least opens its folder with the desktop's
// default handler; false when neither could be done.
bool revealFile(const QString& path);
// Opens the desktop's privacy settings when a known settings program is installed; false otherwise.
bool openPrivacySettings();

} // namespace DesktopWorkspace
