#include "platform/capture/TesseractTextRecognizer.h"

#include "platform/capture/PreparedTextImage.h"

#include <QMetaObject>
#include <QPainter>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace {

QList<RecognizedTextLine> linesOf(tesseract::TessBaseAPI& engine, const PreparedTextImage& prepared) {
    QList<RecognizedTextLine> lines;
    const std::unique_ptr<tesseract::ResultIterator> line(engine.GetIterator());
    if (!line)
        return lines;
    do {
        const std::unique_ptr<char[]> text(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
        int left, top, right, bottom;
        if (!text || !line->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
            continue;
        const QRect box(left, top, right - left, bottom - top);
        lines.append({QString::fromUtf8(text.get()), prepared.normalizedBox(box)});
    } while (line->Next(tesseract::RIL_TEXTLINE));
    return lines;
}

// A short line of text about the size a capture holds.
QImage sampleLineOfText() {
    QImage image(360, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Call the bakery about Friday"));
    return image;
}

} // namespace

TesseractTextRecognizer::TesseractTextRecognizer() {
    m_worker.setMaxThreadCount(1);
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

void TesseractTextRecognizer::prepare() {
    m_worker.start([this] {
        // The engine's first recognition sets itself up and takes fresh memory that later ones reuse; a
        // sample read at once after loading pays that here rather than in the user's first capture.
        if (!m_engine && loadEngine())
            recognizeOnWorker(sampleLineOfText());
    });
}

void TesseractTextRecognizer::recognizeText(const QImage& image, std::function<void(Result)> completion) {
    m_worker.start([this, image, completion = std::move(completion)]() mutable {
        Result result = recognizeOnWorker(image);
        QMetaObject::invokeMethod(
            &m_context,
            [completion = std::move(completion), result = std::move(result)] { completion(result); },
            Qt::QueuedConnection);
    });
}

TextRecognizer::Result TesseractTextRecognizer::recognizeOnWorker(const QImage& image) {
    if (image.isNull())
        return QList<RecognizedTextLine>();
    if (!loadEngine())
        return Failure{QStringLiteral("The English text recognition data could not be loaded.")};
    // The engine's inner loops ask OpenMP for several threads each, which costs more than it gains on a
    // snippet and competes with the interface. The thread limit the library reads from the environment is
    // fixed when it loads, so this thread turns parallel regions off for itself instead.
    omp_set_max_active_levels(0);
    const PreparedTextImage prepared(image);
    const QImage& pixels = prepared.image();
    m_engine->SetImage(pixels.constBits(), pixels.width(), pixels.height(), 1, int(pixels.bytesPerLine()));
    m_engine->SetSourceResolution(prepared.resolution());
    const bool recognized = m_engine->Recognize(nullptr) == 0;
    const Result result = recognized
                              ? Result(linesOf(*m_engine, prepared))
                              : Result(Failure{QStringLiteral("Text recognition stopped with an error.")});
    m_engine->Clear();
    return result;
}

bool TesseractTextRecognizer::loadEngine() {
    if (m_engine)
        return true;
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    if (engine->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
        return false;
    // A snippet is one column of text, not a page with columns, headers and pictures. Taken as one uniform
    // block instead, small lines set tight run together: a title is read into the line below it.
    engine->SetPageSegMode(tesseract::PSM_SINGLE_COLUMN);
    // Without this the engine writes its diagnostics to standard error.
    engine->SetVariable("debug_file", "/dev/null");
    m_engine = std::move(engine);
    return true;
}
