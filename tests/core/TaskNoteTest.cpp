#include "core/session/TaskNote.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

// A note reads back as the optional text it was made from: no note and an empty one stay apart.
TEST(TaskNoteTest, ComparesAndReadsBackAsTheOptionalTextItWasMadeFrom) {
    const QList<std::optional<QString>> texts = {std::nullopt, QString(""), QString("a"), QString("b")};
    for (const std::optional<QString>& text : texts) {
        const TaskNote note(text);
        EXPECT_EQ(std::optional<QString>(note), text);
        EXPECT_EQ(note.has_value(), text.has_value());
        for (const std::optional<QString>& other : texts) {
            EXPECT_EQ(note == TaskNote(other), text == other) << text.value_or("none").toStdString();
            EXPECT_EQ(note == other, text == other);
        }
    }
}

} // namespace
