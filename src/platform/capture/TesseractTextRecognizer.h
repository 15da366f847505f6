#pragma once

#include "platform/capture/TextRecognizer.h"

#include <QObject>
#include <QThreadPool>
#include <memory>

namespace tesseract {
class TessBaseAPI;
}

// English text recognition with the LSTM engine, on one worker thread. The engine takes a fifth of a second
// to load, so it is loaded once, when a capture is about to need it or on the first recognition, and kept;
// recognitions queue for it in order. Loaded ahead of a capture, it also reads a sample line at once, so
// that its first recognition's own set-up is over before the capture's.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    TesseractTextRecognizer();
    ~TesseractTextRecognizer() override;

    void prepare() override;
    void recognizeText(const QImage& image, std::function<void(Result)> completion) override;

private:
    Result recognizeOnWorker(const QImage& image);
    bool loadEngine();

    // Touched only on the worker.
    std::unique_ptr<tesseract::TessBaseAPI> m_engine;
    // Completions are queued to this object of the main thread, so none runs once the recognizer is gone.
    QObject m_context;
    // Destroyed first: waits for a recognition still running before the engine goes.
    QThreadPool m_worker;
};
