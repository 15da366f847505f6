#pragma once

#include "capture/ScreenCaptureCoordinator.h"
#include "capture/ScreenRegionSelector.h"
#include "platform/capture/CommandRunner.h"
#include "platform/capture/ScreenAccess.h"
#include "platform/capture/Screenshotter.h"
#include "platform/capture/SystemLog.h"
#include "platform/capture/TextRecognizer.h"

#include <QList>
#include <QStringList>
#include <optional>
#include <utility>

// Answers the preflight and the request as told, and counts the requests.
class FakeScreenAccess final : public ScreenAccess {
public:
    bool preflight() override { return preflightGrants; }
    bool request() override {
        ++requestCount;
        return requestGrants;
    }
    std::optional<CommandRunner::Command> resetCommand(const QString& applicationIdentifier) const override {
        resetIdentifiers.append(applicationIdentifier);
        return command;
    }
    bool hasPermissionSettings() const override { return settingsPage; }
    void openPermissionSettings() override { ++settingsOpened; }
    std::optional<QString> unavailableReason() const override { return unavailable; }

    bool preflightGrants = true;
    bool settingsPage = false;
    int settingsOpened = 0;
    std::optional<QString> unavailable;
    bool requestGrants = false;
    int requestCount = 0;
    std::optional<CommandRunner::Command> command;
    mutable QStringList resetIdentifiers;
};

// Keeps the selection pending until the test answers it.
class FakeRegionSelector final : public ScreenRegionSelector {
public:
    void selectRegion(std::function<void(std::optional<QRectF>)> completion) override {
        ++selectionCount;
        pending = std::move(completion);
    }
    void answer(std::optional<QRectF> region) { std::exchange(pending, nullptr)(region); }

    int selectionCount = 0;
    std::function<void(std::optional<QRectF>)> pending;
};

// Hands out `image`, or throws `error` when one is set; records the rectangles asked for.
class FakeScreenshotter final : public Screenshotter {
public:
    QImage captureImage(const QRect& rect) override {
        rects.append(rect);
        if (error)
            throw *error;
        return image;
    }

    QImage image = QImage(40, 20, QImage::Format_RGB32);
    std::optional<Error> error;
    QList<QRect> rects;
};

// Keeps every recognition pending until the test finishes it, in any order.
class FakeTextRecognizer final : public TextRecognizer {
public:
    void prepare() override { ++prepareCount; }
    void recognizeText(const QImage& image, std::function<void(Result)> completion) override {
        images.append(image);
        pending.append(std::move(completion));
    }
    void finish(qsizetype index, const Result& result) { pending.takeAt(index)(result); }

    QList<QImage> images;
    QList<std::function<void(Result)>> pending;
    int prepareCount = 0;
};

// Keeps each line as the log would show it.
class RecordingLog final : public SystemLog {
public:
    struct Entry {
        Level level;
        QString category;
        QString message;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    void write(Level level, const QString& category, const QString& format,
               const QList<Argument>& arguments) override {
        entries.append({level, category, redacted(format, arguments)});
    }

    QList<Entry> entries;
};

// The services of a capture engine, all faked but the command runner, which runs harmless stand-ins.
struct FakeCaptureServices {
    ScreenCaptureCoordinator::Services captureServices(Scheduler& scheduler) {
        return {scheduler, screenAccess, regionSelector, screenshotter, textRecognizer, commandRunner, log};
    }

    FakeScreenAccess screenAccess;
    FakeRegionSelector regionSelector;
    FakeScreenshotter screenshotter;
    FakeTextRecognizer textRecognizer;
    CommandRunner commandRunner;
    RecordingLog log;
};
