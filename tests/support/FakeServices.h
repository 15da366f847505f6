#pragma once

#include "core/session/LinkOpener.h"
#include "core/session/Pasteboard.h"
#include "platform/Alerts.h"
#include "platform/FilePanels.h"

#include <QList>
#include <functional>

class FakePasteboard final : public Pasteboard {
public:
    std::optional<QString> string() const override {
        ++textReads;
        return text;
    }
    bool holdsText() const override { return text.has_value() && text != textMakingNoTask; }
    void noteTextMakesNoTask() override { textMakingNoTask = text; }
    void setString(const QString& value) override { text = value; }
    std::optional<QString> text;
    // A text set since is a change of the clipboard, which the verdict does not outlive.
    std::optional<QString> textMakingNoTask;
    mutable int textReads = 0;
};

class FakeLinkOpener final : public LinkOpener {
public:
    void open(const QUrl& url) override { opened.append(url); }
    QList<QUrl> opened;
};

// Records every alert and answers with the scripted button titles in turn; with none left it answers
// "Cancel" (or dismisses an alert without one). `whileShowing` runs inside the modal alert.
class FakeAlerts final : public Alerts {
public:
    int runModal(const Alert& alert) override {
        shown.append(alert);
        if (whileShowing)
            whileShowing();
        const QString answer = answers.isEmpty() ? QStringLiteral("Cancel") : answers.takeFirst();
        return alert.buttons.indexOf(answer);
    }
    QList<Alert> shown;
    QStringList answers;
    std::function<void()> whileShowing;
};

// Answers each save panel with the scripted paths in turn, then `nextSaveLocation`, then cancels.
class FakeFilePanels final : public FilePanels {
public:
    std::optional<QString> chooseNewTaskListLocation(const QString& suggestedPath) override {
        suggestions.append(suggestedPath);
        if (!saveLocations.isEmpty())
            return saveLocations.takeFirst();
        return std::exchange(nextSaveLocation, std::nullopt);
    }
    std::optional<QString> chooseTaskListToOpen(const QString& startFolder) override {
        openStartFolders.append(startFolder);
        return std::exchange(nextOpenLocation, std::nullopt);
    }
    QStringList saveLocations;
    std::optional<QString> nextSaveLocation;
    std::optional<QString> nextOpenLocation;
    QStringList suggestions;
    QStringList openStartFolders;
};
