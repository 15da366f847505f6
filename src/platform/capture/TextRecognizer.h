#pragma once

#include "core/capture/RecognizedTextLine.h"

#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <variant>

// Finds the lines of text in an image, away from the main thread.
class TextRecognizer {
public:
    // Recognition could not run at all (as opposed to finding no text).
    struct Failure {
        QString description;
    };
    // The lines in the order recognition found them, or why it could not run.
    using Result = std::variant<QList<RecognizedTextLine>, Failure>;

    virtual ~TextRecognizer() = default;

    // A recognition is likely soon: get ready for it away from the main thread, so that it does not wait for
    // what only the first one would need.
    virtual void prepare() = 0;

    // `completion` runs on the main thread, on a later turn of its event loop; not at all once the
    // recognizer is gone.
    virtual void recognizeText(const QImage& image, std::function<void(Result)> completion) = 0;
};
