#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// A folder holding one file that can be rewritten, where no new file can be made, so that saving the file
// has to write it in place. Where the test may mount, the folder is a tmpfs of the given size with no
// inode to spare; else, for an ordinary user, a folder without write permission. The superuser ignores
// permission bits, so without the right to mount there is no such folder and `unavailableReason` says so.
class OneFileFolder {
public:
    OneFileFolder(const QString& folder, const QString& fileName, const QByteArray& bytes,
                  const QByteArray& tmpfsSize)
        : m_folder(QFile::encodeName(folder)), m_file(QDir(folder).filePath(fileName)) {
        QDir().mkpath(folder);
        // One inode for the root folder, one for the file.
        const QByteArray options = "nr_inodes=2,mode=0755,size=" + tmpfsSize;
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
        write(bytes);
        if (!m_mounted && ::geteuid() != 0)
            ::chmod(m_folder.constData(), 0555);
    }
    ~OneFileFolder() {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
        else
            ::chmod(m_folder.constData(), 0755);
    }
    OneFileFolder(const OneFileFolder&) = delete;
    OneFileFolder& operator=(const OneFileFolder&) = delete;

    std::optional<QString> unavailableReason() const {
        if (m_mounted || ::geteuid() != 0)
            return std::nullopt;
        return QStringLiteral("the superuser may not mount a tmpfs here and ignores permission bits");
    }
    // A tmpfs of the size given, which a text larger than that cannot fit.
    bool isSizeLimited() const { return m_mounted; }
    const QString& file() const { return m_file; }

    void write(const QByteArray& bytes) const {
        QFile file(m_file);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

private:
    QByteArray m_folder;
    QString m_file;
    bool m_mounted = false;
};
