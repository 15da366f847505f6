// Tasks made from outside the windows: screen text captures and the clipboard, with every alert of the way.
#include "app/AppController.h"
#include "capture/ScreenCaptureCoordinator.h"
#include "core/capture/CapturedTaskText.h"
#include "core/session/Pasteboard.h"
#include "platform/ActiveWindow.h"
#include "platform/Alerts.h"
#include "platform/HiddenWindows.h"
#include "platform/ImageClipboard.h"

#include <QApplication>
#include <QWidget>

namespace {

// Alert titles and button labels used in more than one place. The two button labels are also
// compared with the chosen button's text, so the same strings must be used both to build the
// buttons and to read the answer.
const QString captureNotAdded = QStringLiteral("Capture wasn’t added");
const QString clipboardNotAdded = QStringLiteral("Clipboard import wasn’t added");
const QString cannotEditDestination = QStringLiteral("The destination Vesk file can’t be edited right now.");
const QString noTextFound = QStringLiteral("No text found");
const QString openSettings = QStringLiteral("Open Settings");
const QString alreadyAllowed = QStringLiteral("Already enabled in Settings?");

using Outcome = ScreenCaptureCoordinator::Outcome;
using ScreenCaptureError = ScreenCaptureCoordinator::ScreenCaptureError;

} // namespace

// Emits even when the flag does not change, so the menus re-read isTaskCaptureInProgress and the
// capture commands' enabling on every call.
void AppController::setTaskCaptureInProgress(bool inProgress) {
    m_isTaskCaptureInProgress = inProgress;
    emit changed();
}

void AppController::presentScreenCaptureMessage(const QString& title, const QString& message) {
    // No buttons are given and the answer is not read, so this alert only informs.
    m_services.document.alerts.runModal({title, message, {}});
}

// Beeps while another capture runs; tells why when the active document cannot take a task.
bool AppController::isCaptureDestinationAvailable(const QString& unavailableTitle,
                                                  const QString& unavailableMessage) {
    const ScreenCaptureCoordinator* coordinator = m_services.screenCaptureCoordinator;
    // The coordinator may be absent, as in tests; then only the controller's own flag counts. The
    // busy test comes first, so a second request during a capture beeps instead of raising an
    // alert.
    if (m_isTaskCaptureInProgress || (coordinator && coordinator->isBusy())) {
        QApplication::beep();
        return false;
    }
    VeskDocumentController* destination = activeDocumentController();
    // The registry lookup refuses an active controller that is no longer among the open documents.
    if (!destination || !destination->canCaptureTaskFromScreen() || !m_documents.find(destination->id())) {
        presentScreenCaptureMessage(unavailableTitle, unavailableMessage);
        return false;
    }
    return true;
}

bool AppController::insertCapturedTask(const CapturedTaskText& task, VeskDocumentController& destination,
                                       const QString& unavailableTitle) {
    // Checked again at insertion because the capture or recognition ran asynchronously, and the
    // list may have become read-only or gone into a text edit since it started.
    if (!destination.canCaptureTaskFromScreen()) {
        presentScreenCaptureMessage(unavailableTitle, cannotEditDestination);
        return false;
    }
    // A false answer here returns without an alert from this method.
    if (!destination.prepareForCapturedTaskInsertion())
        return false;
    if (!destination.sessionController().addInboxItem(task.title(), task.note())) {
        presentScreenCaptureMessage(unavailableTitle, cannotEditDestination);
        return false;
    }
    // The destination becomes the active document before its panel is shown, so the menus follow
    // the list that just took the task.
    setActiveDocumentController(&destination);
    // The lookup result is used unchecked; every caller has already confirmed that the destination
    // is in the registry.
    m_documents.find(destination.id())->panelController->showPanel();
    return true;
}

void AppController::captureTaskFromScreen() {
    ScreenCaptureCoordinator* coordinator = m_services.screenCaptureCoordinator;
    const QString unavailable = QStringLiteral("Capture isn’t available");
    // The unavailable reason is asked only while the coordinator is idle. When it is busy, the
    // call falls through to isCaptureDestinationAvailable, which beeps.
    if (coordinator && !coordinator->isBusy()) {
        if (const std::optional<QString> reason = coordinator->unavailableReason()) {
            presentScreenCaptureMessage(unavailable, *reason);
            return;
        }
    }
    // Without a coordinator the command returns silently.
    if (!coordinator ||
        !isCaptureDestinationAvailable(
            unavailable,
            QStringLiteral("Open a writable Vesk file and finish any text edit before capturing a task.")))
        return;
    // Everything needed to restore the desktop afterwards is captured before any window is hidden:
    // which program windows were visible, which one had the keys, and which window was in front.
    const QList<QPointer<QWidget>> hiddenWindows = HiddenWindows::visibleProgramWindows();
    const QPointer<QWidget> keyWindow = QApplication::activeWindow();
    const std::optional<quint32> frontmost = ActiveWindow::current();
    // Held as a QPointer, so closing the list during the capture leaves it null instead of
    // dangling.
    QPointer<VeskDocumentController> destination = activeDocumentController();
    // Set before the windows leave the screen, so the menus disable at once and repeated requests
    // are refused.
    setTaskCaptureInProgress(true);
    HiddenWindows::takeOffScreen(hiddenWindows);
    const auto start = [this, hiddenWindows, keyWindow, frontmost, destination] {
        // The coordinator's callback may arrive after this controller is destroyed; the QPointer
        // turns it into a no-op then.
        QPointer<AppController> self(this);
        m_services.screenCaptureCoordinator->captureTask(
            [self, hiddenWindows, keyWindow, frontmost, destination](const Outcome& outcome) {
                if (self)
                    self->finishScreenCapture(outcome, hiddenWindows, keyWindow, frontmost, destination);
            });
    };
    // The screen is read as soon as the capture starts: the program's windows must be off it by then.
    if (hiddenWindows.isEmpty())
        start();
    else
        HiddenWindows::afterLeavingScreen(m_services.document.scheduler, this, start);
}

void AppController::finishScreenCapture(const Outcome& outcome, const QList<QPointer<QWidget>>& hiddenWindows,
                                        const QPointer<QWidget>& keyWindow, std::optional<quint32> frontmost,
                                        const QPointer<VeskDocumentController>& destination) {
    // Cleared and the windows restored before any alert in the switch below, so an alert never
    // appears over hidden windows with the command still marked busy.
    setTaskCaptureInProgress(false);
    HiddenWindows::bringBack(hiddenWindows, keyWindow);
    // Who has the keys in the end: the window that had them, the list that took the task, or the program
    // that was in front.
    std::function<void()> giveKeys = [keyWindow] {
        if (keyWindow && keyWindow->isVisible())
            ActiveWindow::bringToFront(keyWindow);
    };
    switch (outcome.outcomeCase()) {
    case Outcome::Case::captured:
        // The QPointer is null if the document was destroyed; the registry lookup also catches a
        // document that was closed but still exists.
        if (!destination || !m_documents.find(destination->id())) {
            presentScreenCaptureMessage(
                captureNotAdded,
                QStringLiteral("The destination Vesk file was closed before capture finished."));
        } else if (insertCapturedTask(*outcome.capturedText(), *destination, captureNotAdded)) {
            // The key handoff is replaced only when the task was added. The lambda captures the
            // id, not the pointer, and looks the document up again when it runs, because the list
            // can close before the windows are back.
            giveKeys = [this, id = destination->id()] {
                if (const std::optional<DocumentContext> context = m_documents.find(id))
                    ActiveWindow::bringToFront(context->panelController->panel()->window());
            };
        }
        break;
    case Outcome::Case::failed:
        // Only a permission denial gets the settings and reset buttons; every other error gets a
        // plain alert.
        presentScreenCaptureError(*outcome.error(),
                                  outcome.error()->errorCase() == ScreenCaptureError::Case::permissionDenied);
        break;
    case Outcome::Case::cancelled:
        // Give the focus back to the program that was in front when the capture began.
        if (frontmost && !ActiveWindow::isOwn(*frontmost)) {
            // Activated now and again after the windows return, because bringing them back can
            // take the keys from that program.
            ActiveWindow::activate(*frontmost);
            giveKeys = [frontmost] { ActiveWindow::activate(*frontmost); };
        }
        break;
    case Outcome::Case::permissionRequested:
        // No alert is shown; the default key handoff to the earlier key window still runs.
        break;
    case Outcome::Case::noText:
        presentScreenCaptureMessage(
            noTextFound, QStringLiteral("Try selecting a tighter region with larger or clearer text."));
        break;
    }
    // The window manager shows the windows in its own time and gives the keys to the last it shows.
    HiddenWindows::afterReturningToScreen(m_services.document.scheduler, this, hiddenWindows, giveKeys);
}

void AppController::createTaskFromClipboard() {
    if (!isCaptureDestinationAvailable(
            QStringLiteral("Clipboard import isn’t available"),
            QStringLiteral("Open a writable Vesk file and finish any text edit before "
                           "creating an item from the clipboard.")))
        return;
    // Safe to dereference: isCaptureDestinationAvailable returns true only with a non-null active
    // document.
    VeskDocumentController& destination = *activeDocumentController();
    const auto text = m_services.document.pasteboard.string();
    // Text is tried first. Clipboard text that CapturedTaskText::fromText rejects falls through to
    // the image path.
    if (const auto task = text ? CapturedTaskText::fromText(*text) : std::nullopt) {
        insertCapturedTask(*task, destination, clipboardNotAdded);
        return;
    }
    const auto image = m_services.imageClipboard ? m_services.imageClipboard->image() : std::nullopt;
    // The message depends on the case. With no image: copy text or an image. With an image that is
    // null, or a valid image but no coordinator: the image could not be read.
    if (!image || image->isNull() || !m_services.screenCaptureCoordinator) {
        presentScreenCaptureMessage(QStringLiteral("Clipboard import failed"),
                                    image ? QStringLiteral("Vesk couldn’t read an image from the clipboard.")
                                          : QStringLiteral("Copy some text or an image, then try again."));
        return;
    }
    // The reference becomes a QPointer, so the asynchronous recognition can detect that the list
    // was destroyed.
    recognizeClipboardImage(*image, &destination);
}

void AppController::recognizeClipboardImage(const QImage& image,
                                            QPointer<VeskDocumentController> destination) {
    // The flag stays set until the recognition callback clears it at its end, in every branch, as
    // long as the controller still exists.
    setTaskCaptureInProgress(true);
    QPointer<AppController> self(this);
    m_services.screenCaptureCoordinator->recognizeTask(
        image, [self, destination](const ScreenCaptureCoordinator::RecognitionResult& result) {
            if (!self)
                return;
            // The result holds either an error or an optional task; an empty optional means
            // nothing readable was found.
            if (const auto* error = std::get_if<ScreenCaptureError>(&result)) {
                self->presentScreenCaptureError(*error, error->errorCase() ==
                                                            ScreenCaptureError::Case::permissionDenied);
            } else if (const auto& task = std::get<std::optional<CapturedTaskText>>(result); !task) {
                self->presentScreenCaptureMessage(
                    noTextFound, QStringLiteral("Try copying an image with larger or clearer text."));
            } else if (!destination || !self->m_documents.find(destination->id())) {
                self->presentScreenCaptureMessage(
                    clipboardNotAdded,
                    QStringLiteral("The destination Vesk file was closed before import finished."));
            } else {
                self->insertCapturedTask(*task, *destination, clipboardNotAdded);
            }
            self->setTaskCaptureInProgress(false);
        });
}

// MARK: - Capture alerts

void AppController::presentScreenCaptureError(const UserFacingError& error, bool isPermissionDenied) {
    if (!isPermissionDenied) {
        presentScreenCaptureMessage(QStringLiteral("Screen capture failed"), error.description());
        return;
    }
    // Only what this desktop has is offered: its settings page, and a reset where a decision is kept.
    const ScreenCaptureCoordinator& coordinator = *m_services.screenCaptureCoordinator;
    const bool hasSettings = coordinator.hasPermissionSettings();
    const bool canReset = coordinator.canResetScreenRecordingPermission();
    QString message = error.description();
    QStringList buttons;
    if (hasSettings) {
        message +=
            QStringLiteral(" Allow screen capture for Vesk in your desktop’s settings, then try again.");
        buttons.append(openSettings);
    }
    if (canReset)
        buttons.append(alreadyAllowed);
    // Cancel is added only next to another button. With neither settings nor reset, the list stays
    // empty and the alert only informs.
    if (!buttons.isEmpty())
        buttons.append(QStringLiteral("Cancel"));
    const int answer = m_services.document.alerts.runModal(
        {QStringLiteral("Screen recording access required"), message, buttons});
    // value() returns an empty string for an index out of range. For example, with [Open Settings,
    // Cancel], answer 1 gives "Cancel" and answer -1 gives empty; neither matches, so nothing
    // happens.
    const QString chosen = buttons.value(answer);
    if (chosen == openSettings)
        openScreenRecordingSettings();
    else if (chosen == alreadyAllowed)
        presentScreenRecordingReset();
}

void AppController::presentScreenRecordingReset() {
    const int answer = m_services.document.alerts.runModal(
        {QStringLiteral("Reset Vesk’s screen recording permission?"),
         QStringLiteral("This clears Vesk’s saved screen recording permission so your desktop can ask again. "
                        "If your desktop asks, allow Vesk and reopen the app."),
         {QStringLiteral("Reset Permission"), QStringLiteral("Cancel")}});
    // Answer 0 is "Reset Permission". Anything else, or a missing coordinator, ends here.
    if (answer != 0 || !m_services.screenCaptureCoordinator)
        return;
    // Capture commands are refused while the reset runs. The flag is cleared only after any
    // failure alert has been dismissed.
    setTaskCaptureInProgress(true);
    QPointer<AppController> self(this);
    m_services.screenCaptureCoordinator->resetScreenRecordingPermission(
        [self](const std::optional<ScreenCaptureCoordinator::PermissionResetError>& error) {
            if (self && error)
                self->presentScreenRecordingResetFailure();
            if (self)
                self->setTaskCaptureInProgress(false);
        });
}

void AppController::presentScreenRecordingResetFailure() {
    // Without a settings page the alert has no buttons, and its answer is ignored.
    const bool hasSettings = m_services.screenCaptureCoordinator->hasPermissionSettings();
    const int choice = m_services.document.alerts.runModal(
        {QStringLiteral("Couldn’t reset screen recording permission"),
         QStringLiteral(
             "Allow screen capture for Vesk in your desktop’s settings, then quit and reopen Vesk."),
         hasSettings ? QStringList{openSettings, QStringLiteral("Cancel")} : QStringList{}});
    if (hasSettings && choice == 0)
        openScreenRecordingSettings();
}

void AppController::openScreenRecordingSettings() {
    // Reached only from alerts shown after the coordinator reported a permission problem, so it is
    // present here.
    m_services.screenCaptureCoordinator->openPermissionSettings();
}
