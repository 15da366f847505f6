#pragma once

#include "document/VeskDocumentController.h"
#include "platform/CountingSecurityScopedAccess.h"
#include "platform/InotifyFileObserver.h"
#include "support/FakeServices.h"
#include "support/ManualScheduler.h"
#include "support/TemporaryStateFolder.h"

#include <QSettings>
#include <QTemporaryDir>

// The desktop around the documents of a test: a temporary folder for real files, settings and a state
// folder of their own, virtual time, the real file watcher and access counter, and scripted clipboard, links,
// alerts and panels.
struct TestDesktop {
    QTemporaryDir folder;
    QSettings settings{folder.filePath("settings.ini"), QSettings::IniFormat};
    TemporaryStateFolder stateFolder{folder.filePath("state")};
    ManualScheduler scheduler;
    FakePasteboard pasteboard;
    FakeLinkOpener linkOpener;
    CountingSecurityScopedAccess access;
    InotifyFilePresenters presenters;
    FakeAlerts alerts;
    FakeFilePanels panels;

    VeskDocumentController::Services documentServices() {
        return {scheduler, pasteboard, linkOpener, access, presenters, alerts, panels};
    }
};
