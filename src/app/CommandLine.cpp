/*
 * Reads the command line once, in the constructor, into a request, the files and a separate argv
 * for the application object. Qt's options are declared to the parser so that they pass, then
 * written back after the program name. Help and version win over running, and a parse failure wins
 * over both. The argv points into byte arrays that the object keeps, which is why it cannot be
 * copied.
 */
#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

// The options QApplication takes for itself, with and without a value.
const QStringList qtOptionsWithValue = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
    QStringLiteral("display"),         QStringLiteral("geometry"),
    QStringLiteral("style"),           QStringLiteral("stylesheet"),
};
const QStringList qtFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                             QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync")};

// Declared without descriptions, because the help text comes from usage().
const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
const QCommandLineOption versionOption(QStringList{QStringLiteral("v"), QStringLiteral("version")});

} // namespace

CommandLine::CommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Qt's options are written with one dash: "-platform" is one option, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    for (const QString& name : qtOptionsWithValue)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    for (const QString& name : qtFlags)
        parser.addOption(QCommandLineOption(name));

    // This stays only the program name when the arguments are refused or only usage or version is
    // asked. An empty argument list gets "vesk".
    QStringList applicationArguments = {arguments.value(0, QStringLiteral("vesk"))};
    if (!parser.parse(arguments)) {
        m_request = Request::Refuse;
        m_error = parser.errorText();
    } else if (parser.isSet(helpOption)) {
        m_request = Request::ShowUsage;
    } else if (parser.isSet(versionOption)) {
        m_request = Request::ShowVersion;
    } else {
        m_files = parser.positionalArguments();
        // Repeated values stay in order, so "-style a -style b" passes both pairs on. Values come
        // before flags, whatever order they were given in.
        for (const QString& name : qtOptionsWithValue) {
            for (const QString& value : parser.values(name))
                applicationArguments << QLatin1Char('-') + name << value;
        }
        for (const QString& name : qtFlags) {
            if (parser.isSet(name))
                applicationArguments << QLatin1Char('-') + name;
        }
    }
    // The pointers are taken only after every byte array is in place. They point into those
    // arrays, which live as long as this object.
    for (const QString& argument : applicationArguments)
        m_applicationArgumentBytes.push_back(argument.toLocal8Bit());
    for (QByteArray& bytes : m_applicationArgumentBytes)
        m_applicationArgv.push_back(bytes.data());
    // argc counts the arguments without the closing null that argv carries.
    m_applicationArgc = int(m_applicationArgv.size());
    m_applicationArgv.push_back(nullptr);
}

QStringList CommandLine::applicationArguments() const {
    QStringList arguments;
    for (const QByteArray& bytes : m_applicationArgumentBytes)
        arguments.append(QString::fromLocal8Bit(bytes));
    return arguments;
}

QString CommandLine::usage() {
    return QStringLiteral(
        "Usage: vesk [OPTION] [--] [FILE…]\n"
        "Opens the task lists given, or the ones that were open when Vesk last quit. While Vesk runs, a\n"
        "second start hands its files to it.\n"
        "\n"
        "Options:\n"
        "  -h, --help     Show this help and leave.\n"
        "  -v, --version  Show the version and leave.\n"
        "  --             Take every argument after it as a file, also one that starts with \"-\".\n"
        "Qt's own options, such as -platform, -display and -style, are passed on to it.\n");
}

QString CommandLine::version() {
    return QStringLiteral("Vesk " VESK_VERSION "\n");
}
