#pragma once

#include <QString>

// The desktop around the program: its file manager and its settings.
namespace DesktopWorkspace {

// Shows the file selected in the desktop's file manager, or at least opens its folder.
void revealFile(const QString& path);
// Opens the desktop's privacy settings when a known settings program is installed; false otherwise.
bool openPrivacySettings();

} // namespace DesktopWorkspace
