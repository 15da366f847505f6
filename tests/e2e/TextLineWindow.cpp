// A window that shows one line of dark text on white in its bottom-left corner, for end-to-end captures on a
// real compositor: text-line-window TEXT
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel line(QApplication::arguments().value(1));
    line.setWindowTitle(QStringLiteral("Text line"));
    line.setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    line.setMargin(40);
    line.setStyleSheet(QStringLiteral("background: white; color: #141418; font: 36px 'DejaVu Sans';"));
    line.show();
    return QApplication::exec();
}
