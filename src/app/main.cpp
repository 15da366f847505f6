// Starts Vesk: hands the files to a running copy when there is one, else runs the application.
#include "app/CommandLine.h"
#include "app/VeskApp.h"
#include "platform/LogCategories.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    // Text recognition runs its own threads; one is plenty for a screen snippet.
    qputenv("OMP_THREAD_LIMIT", "1");
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Read before anything else: asking for the usage or the version opens no window and reaches no
    // running copy.
    CommandLine commandLine(arguments);
    switch (commandLine.request()) {
    case CommandLine::Request::ShowUsage:
        std::fputs(qPrintable(CommandLine::usage()), stdout);
        return 0;
    case CommandLine::Request::ShowVersion:
        std::fputs(qPrintable(CommandLine::version()), stdout);
        return 0;
    case CommandLine::Request::Refuse:
        std::fprintf(stderr, "vesk: %s\n\n%s", qPrintable(commandLine.error()),
                     qPrintable(CommandLine::usage()));
        return 2;
    case CommandLine::Request::Run:
        break;
    }

    QApplication application(commandLine.applicationArgc(), commandLine.applicationArgv());
    QApplication::setApplicationName(QStringLiteral("Vesk"));
    QApplication::setOrganizationName(QStringLiteral("Vesk"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vesk"));
    QApplication::setDesktopFileName(QStringLiteral("vesk"));
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList files;
    for (const QString& argument : commandLine.files())
        files.append(QFileInfo(argument).absoluteFilePath());
    // Decided before any window, tray icon or key grab exists, so that only one start ever makes them.
    SingleInstance instance;
    switch (instance.elect(files)) {
    case SingleInstance::Outcome::Elected:
        break;
    case SingleInstance::Outcome::Forwarded:
        return 0;
    case SingleInstance::Outcome::NotOpened:
        std::fprintf(stderr, "vesk: %s\n", qPrintable(instance.failure()));
        return 1;
    case SingleInstance::Outcome::Unanswered:
        qCWarning(lcInstance, "Vesk is running but did not take the files in time.");
        return 1;
    case SingleInstance::Outcome::Refused:
        return 1;
    }

    VeskApp app(instance);
    app.start(files);
    return QApplication::exec();
}
