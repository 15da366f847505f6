#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <optional>
#include <sys/mount.h>
#include <unistd.h>
#include <utility>

// A FUSE file system mounted for as long as this lives, the way people mount them: a folder over SFTP
// (sshfs, served by a local sftp-server, so no SSH daemon is needed), a folder bound to another (bindfs),
// or a FAT image (fusefat). Where the machine cannot mount one, `unavailableReason` says why.
class FuseMount {
public:
    // `folder` gets the mount point "mount" and what lies behind it: the served folder "server" or the
    // image "fat.img".
    static FuseMount sftp(const QString& folder) {
        FuseMount mount(folder);
        const QString server = sftpServer();
        if (server.isEmpty()) {
            mount.m_unavailable = QStringLiteral("no sftp-server is installed");
            return mount;
        }
        // sshfs runs this in place of ssh, which would ask a daemon to start the server.
        const QString command = QDir(folder).filePath(QStringLiteral("serve-sftp"));
        QFile script(command);
        if (script.open(QIODevice::WriteOnly))
            script.write("#!/bin/sh\nexec " + QFile::encodeName(server) + "\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        mount.mountWith(QStringLiteral("sshfs"),
                        {QStringLiteral("-o"), QStringLiteral("ssh_command=") + command,
                         QStringLiteral("localhost:") + mount.behind(), mount.point()});
        return mount;
    }

    static FuseMount bind(const QString& folder) {
        FuseMount mount(folder);
        mount.mountWith(QStringLiteral("bindfs"), {mount.behind(), mount.point()});
        return mount;
    }

    static FuseMount fat(const QString& folder, int kilobytes) {
        FuseMount mount(folder);
        const QString image = QDir(folder).filePath(QStringLiteral("fat.img"));
        // A root folder of 32 entries, which a test fills quickly.
        if (mount.run(QStringLiteral("mkfs.vfat"), {QStringLiteral("-C"), QStringLiteral("-r"),
                                                    QStringLiteral("32"), image, QString::number(kilobytes)}))
            mount.mountWith(QStringLiteral("fusefat"),
                            {QStringLiteral("-o"), QStringLiteral("rw+"), image, mount.point()});
        return mount;
    }

    FuseMount(FuseMount&& other) noexcept
        : m_point(other.m_point), m_behind(other.m_behind), m_unavailable(other.m_unavailable),
          m_mounted(std::exchange(other.m_mounted, false)) {}
    FuseMount& operator=(FuseMount&&) = delete;
    ~FuseMount() {
        if (!m_mounted)
            return;
        if (::umount2(QFile::encodeName(m_point).constData(), MNT_DETACH) != 0)
            QProcess::execute(QStringLiteral("fusermount3"),
                              {QStringLiteral("-u"), QStringLiteral("-z"), m_point});
    }

    const std::optional<QString>& unavailableReason() const { return m_unavailable; }
    // Where the program under test works.
    const QString& point() const { return m_point; }
    // The folder the mount shows, as another machine or program writes it, unseen by the mount's caches.
    const QString& behind() const { return m_behind; }

private:
    explicit FuseMount(const QString& folder)
        : m_point(QDir(folder).filePath(QStringLiteral("mount"))),
          m_behind(QDir(folder).filePath(QStringLiteral("server"))) {
        QDir().mkpath(m_point);
        QDir().mkpath(m_behind);
        const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse < 0)
            m_unavailable = QStringLiteral("FUSE is unavailable here (/dev/fuse cannot be opened)");
        else
            ::close(fuse);
    }

    static QString sftpServer() {
        for (const char* candidate :
             {"/usr/lib/openssh/sftp-server", "/usr/libexec/sftp-server", "/usr/lib/ssh/sftp-server"}) {
            if (QFile::exists(QString::fromLatin1(candidate)))
                return QString::fromLatin1(candidate);
        }
        return {};
    }

    bool run(const QString& program, const QStringList& arguments) {
        if (m_unavailable)
            return false;
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            m_unavailable = program + QStringLiteral(" is not installed");
            return false;
        }
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            m_unavailable = program + QStringLiteral(" failed: ") +
                            QString::fromLocal8Bit(process.readAllStandardError());
        return !m_unavailable;
    }

    // The mounting programs put themselves in the background once the file system is mounted.
    void mountWith(const QString& program, const QStringList& arguments) {
        m_mounted = run(program, arguments);
    }

    QString m_point;
    QString m_behind;
    std::optional<QString> m_unavailable;
    bool m_mounted = false;
};
