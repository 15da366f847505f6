#pragma once

#include "core/UserFacingError.h"
#include "core/document/FileIdentity.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

class TakenOutFiles;

// The text of a task-list file: recognising it, reading it into three sections, writing it back, the
// template a new file starts from, and getting the bytes to and from the disk. Holds no state beyond where
// the template is, so every call stands alone.
class DocumentService {
public:
    struct VeskTask {
        QString title;
        // Lines joined with LF; absent when the task has no note.
        std::optional<QString> note;
        bool operator==(const VeskTask&) const = default;
    };

    struct VeskDocument {
        QList<VeskTask> workingItems;
        QList<VeskTask> inboxItems;
        QList<VeskTask> completedItems;
        bool operator==(const VeskDocument&) const = default;
    };

    // Text that is not a task list, as it was given.
    struct UnrecognizedText {
        QString text;
        bool operator==(const UnrecognizedText&) const = default;
    };
    using Recognition = std::variant<VeskDocument, UnrecognizedText>;

    struct TemplateDocument {
        VeskDocument document;
        // The text a new file is written with.
        QString contents;
    };

    class DocumentError : public UserFacingError {
    public:
        enum class Case { missingBundledTemplate };
        explicit DocumentError(Case errorCase);
        Case errorCase() const { return m_case; }

    private:
        Case m_case;
    };

    explicit DocumentService(QString templatePath = QStringLiteral(":/templates/New.vesk"));

    // The whole file decoded as UTF-8, without a leading byte-order mark. Throws FileSystemError.
    QString readContents(const QString& path) const;
    // The text of a file's bytes, as readContents gives it. Throws FileSystemError naming `path`.
    QString decodedContents(const QByteArray& bytes, const QString& path) const;
    // True when at least two lines are exactly "---".
    bool isRecognizableVeskFile(const QString& contents) const;
    // Reads the sections of recognised text; missing separators count as the end of the text.
    VeskDocument loadRecognizableDocument(const QString& contents) const;
    Recognition recognize(const QString& contents) const;
    // Every line with text becomes a Pending task without a note.
    VeskDocument importPlainTextDocument(const QString& contents) const;
    QString serialize(const VeskDocument& document) const;
    // What serialize writes for one task, its title line and note lines; `opensFile` for the first task of
    // the text. Pieces of a text can be written with this and joined, the tasks of a section with a line
    // feed and the sections with `sectionSeparator`.
    static void appendTask(QString& out, const VeskTask& task, bool opensFile);
    static const QString sectionSeparator;
    // The template as read when it is a task list, else its import and that import's text. Throws
    // DocumentError when the template is missing and FileSystemError when it cannot be read.
    TemplateDocument loadBundledTemplateDocument() const;
    // Writes the text as UTF-8, atomically when it can and in place when that fails, and gives the identity
    // of the file it left. A text larger than a file that can be read is refused before anything is
    // written. Throws FileSystemError.
    FileIdentity save(const QString& text, const QString& path) const;
    // The same with the text already encoded. With `lastSeen`, the file last seen at the path, writes only
    // over that file: throws FileChangedError, writing nothing, when another program has changed or replaced
    // it since, also while the save is under way. With `takenOut`, the file the save took out of the path is
    // kept there while another program still has it open for writing.
    FileIdentity save(const QByteArray& bytes, const QString& path,
                      const std::optional<FileIdentity>& lastSeen = std::nullopt,
                      TakenOutFiles* takenOut = nullptr) const;

    // A save cut short can leave a newer text of the file elsewhere: the recovery copy of a write in place,
    // or a temporary sibling of an atomic save. When the file at `path` is damaged (it holds no task list,
    // or a write in place over it was cut short after it began), this is the newest whole task list kept
    // for it; else nothing.
    std::optional<QString> textKeptByInterruptedSave(const QString& path) const;
    // Removes what cut-short saves left for the file while the file is whole; keeps all of it while the
    // file is damaged.
    void removeInterruptedSaveLeftovers(const QString& path) const;

private:
    QString m_templatePath;
};
