#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Points the user's state folder, where recovery copies are kept, at a folder of the test for as long as
// this lives, so that tests neither see nor leave copies in the real one.
class TemporaryStateFolder {
public:
    explicit TemporaryStateFolder(const QString& folder)
        : m_wasSet(qEnvironmentVariableIsSet(variable)), m_previous(qgetenv(variable)) {
        qputenv(variable, folder.toLocal8Bit());
    }
    ~TemporaryStateFolder() {
        if (m_wasSet)
            qputenv(variable, m_previous);
        else
            qunsetenv(variable);
    }
    TemporaryStateFolder(const TemporaryStateFolder&) = delete;
    TemporaryStateFolder& operator=(const TemporaryStateFolder&) = delete;

private:
    static constexpr const char* variable = "XDG_STATE_HOME";
    bool m_wasSet;
    QByteArray m_previous;
};
