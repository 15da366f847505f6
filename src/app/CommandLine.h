#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// What the program was asked on its command line: to run with some files, or only to print its usage or
// version. Qt's own options (-platform, -display, -style, …) are set apart for the application object; any
// other argument that starts with a dash is refused, and after `--` every argument is a file, so a file whose
// name starts with a dash still gets in. The arguments are read before any window or connection exists.
class CommandLine {
public:
    enum class Request { Run, ShowUsage, ShowVersion, Refuse };

    explicit CommandLine(const QStringList& arguments);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    Request request() const { return m_request; }
    // The files, as given.
    const QStringList& files() const { return m_files; }
    // What was wrong with the arguments, when they are refused.
    const QString& error() const { return m_error; }
    // The program name and Qt's own options, for the application object, which keeps them as long as it runs.
    int& applicationArgc() { return m_applicationArgc; }
    char** applicationArgv() { return m_applicationArgv.data(); }
    QStringList applicationArguments() const;

    static QString usage();
    static QString version();

private:
    Request m_request = Request::Run;
    QStringList m_files;
    QString m_error;
    std::vector<QByteArray> m_applicationArgumentBytes;
    std::vector<char*> m_applicationArgv;
    int m_applicationArgc = 0;
};
