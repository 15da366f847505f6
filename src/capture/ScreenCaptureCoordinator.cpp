/*
 * Drives a screen-text capture as a chain of asynchronous steps, each advancing m_state and
 * handing one completion on to the next. captureTask checks the permission, takeSnapshotThenSelect
 * optionally waits for a desktop snapshot under a time-out, selectRegion waits for the user's
 * drag, captureRegion pauses and screenshots, and recognizeCapturedImage turns recognised lines
 * into task text. Steps that end a running chain return m_state to idle before the completion
 * runs; for recognition this happens only when the last running recognition ends. Any non-idle
 * state turns away a new capture or reset. Callbacks from the services hold a QPointer and do
 * nothing once the coordinator is gone.
 */
#include "capture/ScreenCaptureCoordinator.h"

#include "capture/ScreenRegionSelector.h"
#include "core/TextRules.h"
#include "platform/capture/ScreenAccess.h"
#include "platform/capture/ScreenSnapshotSource.h"
#include "platform/capture/Screenshotter.h"
#include "platform/capture/SystemLog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// Set to true before the first system request and never cleared here, so the system prompt is
// asked for at most once through captureTask.
const QString hasRequestedScreenRecordingAccessKey = QStringLiteral("hasRequestedScreenRecordingAccess");
const QString logCategory = QStringLiteral("ScreenCapture");

// Falls back to "unknown" when no application version is set, so the log line always carries a
// value.
QString buildVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("unknown") : version;
}

} // namespace

ScreenCaptureCoordinator::ScreenCaptureError::ScreenCaptureError(Case errorCase, const QString& description)
    : UserFacingError(description), m_case(errorCase) {}

ScreenCaptureCoordinator::ScreenCaptureError
ScreenCaptureCoordinator::ScreenCaptureError::captureFailed(const QString& underlyingDescription) {
    // The underlying description follows the fixed sentence after a space; an empty one leaves
    // only the sentence and that trailing space.
    return {Case::captureFailed,
            u"Vesk couldn\u2019t capture that screen region. "_s + underlyingDescription};
}

ScreenCaptureCoordinator::ScreenCaptureError
ScreenCaptureCoordinator::ScreenCaptureError::recognitionFailed(const QString& underlyingDescription) {
    return {Case::recognitionFailed,
            u"Vesk couldn\u2019t read text from that screen region. "_s + underlyingDescription};
}

ScreenCaptureCoordinator::ScreenCaptureError
ScreenCaptureCoordinator::ScreenCaptureError::permissionDenied() {
    return {Case::permissionDenied, u"Vesk isn\u2019t allowed to read the screen."_s};
}

ScreenCaptureCoordinator::ScreenCaptureError
ScreenCaptureCoordinator::ScreenCaptureError::permissionDenied(const QString& description) {
    return {Case::permissionDenied, description};
}

ScreenCaptureCoordinator::ScreenCaptureError
ScreenCaptureCoordinator::ScreenCaptureError::imageUnavailable() {
    return {Case::imageUnavailable, u"Vesk couldn\u2019t create an image from that screen region."_s};
}

ScreenCaptureCoordinator::Outcome ScreenCaptureCoordinator::Outcome::captured(CapturedTaskText text) {
    return {Case::captured, std::move(text)};
}
ScreenCaptureCoordinator::Outcome ScreenCaptureCoordinator::Outcome::failed(ScreenCaptureError error) {
    return {Case::failed, std::move(error)};
}
ScreenCaptureCoordinator::Outcome ScreenCaptureCoordinator::Outcome::cancelled() {
    return {Case::cancelled, {}};
}
ScreenCaptureCoordinator::Outcome ScreenCaptureCoordinator::Outcome::permissionRequested() {
    return {Case::permissionRequested, {}};
}
ScreenCaptureCoordinator::Outcome ScreenCaptureCoordinator::Outcome::noText() {
    return {Case::noText, {}};
}

ScreenCaptureCoordinator::PermissionResetError::PermissionResetError(Case errorCase, int exitStatus,
                                                                     QString message)
    : m_case(errorCase), m_exitStatus(exitStatus), m_message(std::move(message)) {}

ScreenCaptureCoordinator::PermissionResetError
ScreenCaptureCoordinator::PermissionResetError::commandFailed(int exitStatus, QString message) {
    return {Case::commandFailed, exitStatus, std::move(message)};
}
ScreenCaptureCoordinator::PermissionResetError ScreenCaptureCoordinator::PermissionResetError::unavailable() {
    return {Case::unavailable, 0, {}};
}
ScreenCaptureCoordinator::PermissionResetError
ScreenCaptureCoordinator::PermissionResetError::launchFailed(QString reason) {
    return {Case::launchFailed, 0, std::move(reason)};
}

// Used only for the log. For example, commandFailed(1, "denied") reads "the command exited with
// status 1: denied".
QString ScreenCaptureCoordinator::PermissionResetError::description() const {
    switch (m_case) {
    case Case::commandFailed:
        return QStringLiteral("the command exited with status %1: %2").arg(m_exitStatus).arg(m_message);
    case Case::unavailable:
        return QStringLiteral("there is no permission to reset");
    case Case::launchFailed:
        return QStringLiteral("the command could not start: %1").arg(m_message);
    }
    // Every case returns above, so this is reached only if m_case holds a value outside the enum.
    Q_UNREACHABLE();
}

ScreenCaptureCoordinator::ScreenCaptureCoordinator(QSettings& userDefaults, const Services& services,
                                                   QObject* parent)
    : QObject(parent), m_userDefaults(userDefaults), m_services(services) {}

// Cancelling both handles keeps the overlay pause and the snapshot time-out, whose callbacks
// capture a raw this, from running after destruction.
ScreenCaptureCoordinator::~ScreenCaptureCoordinator() {
    m_pause.cancel();
    m_snapshotTimeout.cancel();
}

std::optional<QString> ScreenCaptureCoordinator::unavailableReason() const {
    return m_services.screenAccess.unavailableReason();
}

void ScreenCaptureCoordinator::captureTask(std::function<void(Outcome)> completion) {
    // A busy coordinator answers at once, inside the call, with cancelled rather than queueing the
    // request.
    if (m_state != State::idle)
        return completion(Outcome::cancelled());
    // With no access yet: if the system was already asked, fail with permissionDenied; otherwise
    // ask now, answering permissionRequested on refusal and carrying on to the snapshot when
    // granted.
    if (!m_services.screenAccess.preflight()) {
        logPreflightDenied();
        // The system is asked once; after that only the user can change the decision, in the settings.
        if (m_userDefaults.value(hasRequestedScreenRecordingAccessKey, false).toBool())
            return completion(Outcome::failed(ScreenCaptureError::permissionDenied()));
        // Held while the system request runs, so isBusy reports true for its whole length.
        m_state = State::requestingPermission;
        if (!requestScreenRecordingAccess()) {
            m_state = State::idle;
            return completion(Outcome::permissionRequested());
        }
    }
    takeSnapshotThenSelect(std::move(completion));
}

void ScreenCaptureCoordinator::logPreflightDenied() {
    m_services.logger.write(SystemLog::Level::standard, logCategory,
                            QStringLiteral("Screen recording preflight denied for build %1 at %2"),
                            {SystemLog::publicArgument(buildVersion()),
                             SystemLog::privateArgument(QCoreApplication::applicationFilePath())});
}

// Returns the system's answer. finishReset also calls this, which rewrites the asked-once key
// after a successful reset.
bool ScreenCaptureCoordinator::requestScreenRecordingAccess() {
    // Written first, so that it holds even when the system shows no prompt.
    m_userDefaults.setValue(hasRequestedScreenRecordingAccessKey, true);
    const bool granted = m_services.screenAccess.request();
    m_services.logger.write(
        SystemLog::Level::standard, logCategory,
        QStringLiteral("Native screen recording permission request returned granted=%1"),
        {SystemLog::publicArgument(granted ? QStringLiteral("true") : QStringLiteral("false"))});
    return granted;
}

void ScreenCaptureCoordinator::takeSnapshotThenSelect(std::function<void(Outcome)> completion) {
    // Without a snapshot source the screen is read live after selection, so the step goes straight
    // to the overlays.
    if (!m_services.snapshots)
        return selectRegion(std::move(completion));
    // The desktop may ask the user first; the answer is the permission.
    m_state = State::requestingPermission;
    // Whichever comes first, the answer or the time-out, ends the wait; the other then finds nothing to do.
    auto waiting = std::make_shared<std::function<void(Outcome)>>(std::move(completion));
    // The callback captures a raw this and relies on the destructor cancelling m_snapshotTimeout.
    m_snapshotTimeout = m_services.scheduler.after(snapshotAnswerLimit, this, [this, waiting] {
        if (!*waiting)
            return;
        m_state = State::idle;
        std::exchange(*waiting, nullptr)(Outcome::failed(ScreenCaptureError::captureFailed(
            QStringLiteral("The desktop did not answer the screenshot request."))));
    });
    QPointer<ScreenCaptureCoordinator> self(this);
    // A taken snapshot moves on to selection; refused becomes permissionDenied in the desktop's
    // own words; any other result becomes captureFailed.
    m_services.snapshots->takeSnapshot([self, waiting](const ScreenSnapshotSource::Answer& answer) {
        if (!self || !*waiting)
            return;
        // Cancels the time-out so it cannot fire while the later steps run.
        self->m_snapshotTimeout.cancel();
        auto completion = std::exchange(*waiting, nullptr);
        if (answer.result == ScreenSnapshotSource::Result::taken)
            return self->selectRegion(std::move(completion));
        self->m_state = State::idle;
        completion(Outcome::failed(answer.result == ScreenSnapshotSource::Result::refused
                                       ? ScreenCaptureError::permissionDenied(answer.description)
                                       : ScreenCaptureError::captureFailed(answer.description)));
    });
}

void ScreenCaptureCoordinator::selectRegion(std::function<void(Outcome)> completion) {
    // State moves from requestingPermission or idle to selecting for the whole time the overlays
    // are up.
    m_state = State::selecting;
    // The user takes a moment to drag out the region; the recognition engine loads meanwhile.
    m_services.textRecognizer.prepare();
    QPointer<ScreenCaptureCoordinator> self(this);
    m_services.regionSelector.selectRegion(
        [self, completion = std::move(completion)](std::optional<QRectF> region) mutable {
            if (!self)
                return;
            // No region means the user cancelled or the selector was busy, and both end the chain
            // as cancelled.
            if (!region) {
                self->m_state = State::idle;
                return completion(Outcome::cancelled());
            }
            self->captureRegion(*region, std::move(completion));
        });
}

void ScreenCaptureCoordinator::captureRegion(const QRectF& region, std::function<void(Outcome)> completion) {
    m_state = State::capturing;
    // Waits overlayRemovalPause (35 ms) before the screenshot, so the overlays are gone from the
    // screen. The raw this relies on the destructor cancelling m_pause.
    m_pause = m_services.scheduler.after(overlayRemovalPause, this,
                                         [this, region, completion = std::move(completion)] {
                                             QImage image;
                                             try {
                                                 // captureImage reports failure by throwing
                                                 // ScreenCaptureError, which is turned here into a
                                                 // failed outcome with the state back at idle.
                                                 image = captureImage(screenCaptureRect(region));
                                             } catch (const ScreenCaptureError& error) {
                                                 m_state = State::idle;
                                                 return completion(Outcome::failed(error));
                                             }
                                             recognizeCapturedImage(image, completion);
                                         });
}

// toAlignedRect gives the smallest integer rectangle containing the selection. For example, x
// 10.5, y 20.2, 100.3 wide and 50 tall becomes x 10, y 20, 101 wide (right edge ceil(110.8) = 111)
// and 51 tall (bottom edge ceil(70.2) = 71).
QRect ScreenCaptureCoordinator::screenCaptureRect(const QRectF& selection) {
    return selection.toAlignedRect();
}

QImage ScreenCaptureCoordinator::captureImage(const QRect& rect) {
    QImage image;
    try {
        image = m_services.screenshotter.captureImage(rect);
    } catch (const Screenshotter::Error& error) {
        m_services.logger.write(SystemLog::Level::error, logCategory,
                                QStringLiteral("Screenshot failed with %1 code %2"),
                                {SystemLog::publicArgument(error.domain),
                                 SystemLog::publicArgument(QString::number(error.code))});
        throw ScreenCaptureError::captureFailed(error.description);
    }
    // An image that comes back null without an exception is a separate case, imageUnavailable.
    if (image.isNull())
        throw ScreenCaptureError::imageUnavailable();
    return image;
}

void ScreenCaptureCoordinator::recognizeCapturedImage(const QImage& image,
                                                      std::function<void(Outcome)> completion) {
    // Setting recognizing first makes recognizeTask accept this image, since it refuses any other
    // non-idle state.
    m_state = State::recognizing;
    recognizeTask(image, [completion = std::move(completion)](RecognitionResult result) {
        if (const auto* error = std::get_if<ScreenCaptureError>(&result))
            return completion(Outcome::failed(*error));
        const auto& text = std::get<std::optional<CapturedTaskText>>(result);
        // An empty optional, an image with no text, becomes noText rather than a failure.
        completion(text ? Outcome::captured(*text) : Outcome::noText());
    });
}

void ScreenCaptureCoordinator::recognizeTask(const QImage& image,
                                             std::function<void(RecognitionResult)> completion) {
    // Accepts a clipboard image while idle, or while another recognition runs; it is refused
    // during permission, selection or capture.
    if (m_state != State::idle && m_state != State::recognizing)
        return completion(
            ScreenCaptureError::recognitionFailed(QStringLiteral("Vesk is already recognizing text.")));
    m_state = State::recognizing;
    // Counts overlapping recognitions so the state leaves recognizing only when the last one
    // finishes.
    ++m_runningRecognitions;
    QPointer<ScreenCaptureCoordinator> self(this);
    m_services.textRecognizer.recognizeText(
        image, [self, completion = std::move(completion)](const TextRecognizer::Result& result) {
            if (self)
                self->finishRecognition(result, completion);
        });
}

void ScreenCaptureCoordinator::finishRecognition(const TextRecognizer::Result& result,
                                                 std::function<void(RecognitionResult)> completion) {
    // For example, with two running, the first finish leaves the count at 1 and the state at
    // recognizing, and the second brings it to 0 and idle.
    if (--m_runningRecognitions == 0 && m_state == State::recognizing)
        m_state = State::idle;
    if (const auto* failure = std::get_if<TextRecognizer::Failure>(&result))
        return completion(ScreenCaptureError::recognitionFailed(failure->description));
    // fromRecognizedLines yields an empty optional when the lines give no task text, which
    // recognizeCapturedImage reports as noText.
    completion(CapturedTaskText::fromRecognizedLines(std::get<QList<RecognizedTextLine>>(result)));
}

bool ScreenCaptureCoordinator::hasPermissionSettings() const {
    return m_services.screenAccess.hasPermissionSettings();
}

void ScreenCaptureCoordinator::openPermissionSettings() {
    m_services.screenAccess.openPermissionSettings();
}

void ScreenCaptureCoordinator::resetScreenRecordingPermission(
    std::function<void(std::optional<PermissionResetError>)> completion) {
    // Both refusals, busy or no command, answer inside the call with unavailable.
    if (m_state != State::idle)
        return completion(PermissionResetError::unavailable());
    const auto command = resetCommand();
    if (!command)
        return completion(PermissionResetError::unavailable());
    // Marks the coordinator busy while the command runs, so no capture starts against a permission
    // being cleared.
    m_state = State::requestingPermission;
    QPointer<ScreenCaptureCoordinator> self(this);
    m_services.commandRunner.run(
        *command, [self, completion = std::move(completion)](const CommandRunner::Result& result) {
            if (self)
                self->finishReset(result, completion);
        });
}

std::optional<CommandRunner::Command> ScreenCaptureCoordinator::resetCommand() const {
    // The desktop's name for the application, which the system would key its decision by.
    const QString identifier = QGuiApplication::desktopFileName();
    if (identifier.isEmpty())
        return std::nullopt;
    return m_services.screenAccess.resetCommand(identifier);
}

void ScreenCaptureCoordinator::finishReset(
    const CommandRunner::Result& result,
    std::function<void(std::optional<PermissionResetError>)> completion) {
    std::optional<PermissionResetError> error;
    // A launch error takes precedence over the exit status; a non-zero status carries the
    // command's standard error, decoded as UTF-8 and trimmed.
    if (result.launchError)
        error = PermissionResetError::launchFailed(*result.launchError);
    else if (result.exitStatus != 0)
        error = PermissionResetError::commandFailed(
            result.exitStatus,
            TextRules::trimmedWhiteSpaceAndLineBreaks(QString::fromUtf8(result.standardError)));
    if (error) {
        m_services.logger.write(SystemLog::Level::error, logCategory,
                                QStringLiteral("Screen recording permission reset failed: %1"),
                                {SystemLog::privateArgument(error->description())});
    } else {
        m_services.logger.write(SystemLog::Level::standard, logCategory,
                                QStringLiteral("Screen recording permission reset succeeded"), {});
        // The system asks the user again at once, rather than at the next capture.
        requestScreenRecordingAccess();
    }
    // Returns to idle only after the follow-up request, then reports the error, or nothing on
    // success.
    m_state = State::idle;
    completion(error);
}
