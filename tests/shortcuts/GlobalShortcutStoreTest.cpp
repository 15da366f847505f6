// The stored form of the named shortcuts, read back from the settings file as the next start reads it.
#include "platform/shortcuts/GlobalShortcutStore.h"

#include "support/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// In the stored form, 49 is Space; control | option is stored as 6144, as the first test shows.
const GlobalShortcut controlOptionSpace{49, CarbonModifier::control | CarbonModifier::option};
const GlobalShortcut controlOptionS{1, CarbonModifier::control | CarbonModifier::option};

class GlobalShortcutStoreTest : public ::testing::Test {
protected:
    QString path() const { return m_folder.filePath(QStringLiteral("settings.ini")); }

    // Writes what is pending and opens the file afresh, as the next run of the program would.
    QSettings& reopened() {
        // Pending changes are written before the assignment destroys the old QSettings, so the new
        // one reads them from disk.
        m_settings->sync();
        // Replacing the pointer destroys the previous QSettings, so a reference returned by an
        // earlier call must not be kept.
        m_settings = std::make_unique<QSettings>(path(), QSettings::IniFormat);
        return *m_settings;
    }

    QTemporaryDir m_folder;
    // Declared after m_folder, so the folder exists when the file path is built.
    std::unique_ptr<QSettings> m_settings = std::make_unique<QSettings>(path(), QSettings::IniFormat);
};

// define returns true when it writes the initial value, stored as a JSON object in a string with
// carbonKeyCode and carbonModifiers, here 49 and 6144.
TEST_F(GlobalShortcutStoreTest, StoresTheInitialCombinationAtFirstUseAsAJsonString) {
    EXPECT_TRUE(GlobalShortcutStore(*m_settings).define(QStringLiteral("togglePanel"), controlOptionSpace));

    const QVariant stored = reopened().value(QStringLiteral("KeyboardShortcuts_togglePanel"));
    ASSERT_EQ(stored.typeId(), QMetaType::QString);
    const QJsonObject object = QJsonDocument::fromJson(stored.toString().toUtf8()).object();
    EXPECT_EQ(object, (QJsonObject{{"carbonKeyCode", 49}, {"carbonModifiers", 6144}}));
    EXPECT_EQ(GlobalShortcutStore(*m_settings).shortcut(QStringLiteral("togglePanel")), controlOptionSpace);
}

// define writes only where a name has no entry: a stored shortcut and a stored clear both make it
// return false and stay as they are.
TEST_F(GlobalShortcutStoreTest, DefineKeepsWhatIsStoredAlreadyAClearedShortcutIncluded) {
    GlobalShortcutStore store(*m_settings);
    store.setShortcut(QStringLiteral("togglePanel"), controlOptionS);
    store.setShortcut(QStringLiteral("captureScreenTask"), std::nullopt);

    GlobalShortcutStore later(reopened());
    EXPECT_FALSE(later.define(QStringLiteral("togglePanel"), controlOptionSpace));
    EXPECT_FALSE(later.define(QStringLiteral("captureScreenTask"), controlOptionS));

    EXPECT_EQ(later.shortcut(QStringLiteral("togglePanel")), controlOptionS);
    EXPECT_EQ(later.shortcut(QStringLiteral("captureScreenTask")), std::nullopt);
}

// The cleared value reads back from the INI file as the string "false", valid and false as a bool,
// so it differs from a missing entry.
TEST_F(GlobalShortcutStoreTest, ClearingStoresFalse) {
    GlobalShortcutStore(*m_settings).setShortcut(QStringLiteral("captureScreenTask"), std::nullopt);

    const QVariant stored = reopened().value(QStringLiteral("KeyboardShortcuts_captureScreenTask"));
    EXPECT_TRUE(stored.isValid());
    EXPECT_FALSE(stored.toBool());
    EXPECT_EQ(stored.toString(), QStringLiteral("false"));
}

// Codes and flags round-trip as given, even 300 and the Caps Lock flag 1024 that the key table
// does not know; {0, 0} is the A key with no modifiers.
TEST_F(GlobalShortcutStoreTest, RoundTripsThroughTheFile) {
    const GlobalShortcut shortcuts[] = {
        controlOptionSpace,
        {122, CarbonModifier::command | CarbonModifier::shift},
        {0, 0},
        {300, CarbonModifier::control | 1024},
    };
    for (const GlobalShortcut& shortcut : shortcuts) {
        GlobalShortcutStore(*m_settings).setShortcut(QStringLiteral("togglePanel"), shortcut);
        EXPECT_EQ(GlobalShortcutStore(reopened()).shortcut(QStringLiteral("togglePanel")), shortcut);
    }
}

// Anything but a JSON object whose two members are both integers reads as no shortcut: no value,
// empty or non-JSON text, arrays, missing members, strings, fractions, too-large numbers, null,
// and plain true or 49.
TEST_F(GlobalShortcutStoreTest, ValuesThatDoNotDecodeReadAsNone) {
    const QVariant values[] = {
        QVariant(),
        QStringLiteral(""),
        QStringLiteral("not json"),
        QStringLiteral("[49, 6144]"),
        QStringLiteral(R"({"carbonKeyCode": 49})"),
        QStringLiteral(R"({"carbonModifiers": 6144})"),
        QStringLiteral(R"({"carbonKeyCode": "49", "carbonModifiers": 6144})"),
        QStringLiteral(R"({"carbonKeyCode": 49, "carbonModifiers": 6144.5})"),
        QStringLiteral(R"({"carbonKeyCode": 1e20, "carbonModifiers": 6144})"),
        QStringLiteral(R"({"carbonKeyCode": null, "carbonModifiers": 6144})"),
        QVariant(true),
        QVariant(49),
    };
    for (const QVariant& value : values) {
        SCOPED_TRACE(value.toString().toStdString());
        // Written through the old QSettings and read through a reopened one, so each case sees
        // what the file holds after sync.
        m_settings->setValue(QStringLiteral("KeyboardShortcuts_togglePanel"), value);
        EXPECT_EQ(GlobalShortcutStore(reopened()).shortcut(QStringLiteral("togglePanel")), std::nullopt);
    }
}

// Each name has its own entry, so clearing togglePanel leaves captureScreenTask as it was; a name
// never written reads as nullopt.
TEST_F(GlobalShortcutStoreTest, NamesDoNotShareAnEntry) {
    GlobalShortcutStore store(*m_settings);
    store.define(QStringLiteral("togglePanel"), controlOptionSpace);
    store.define(QStringLiteral("captureScreenTask"), controlOptionS);
    store.setShortcut(QStringLiteral("togglePanel"), std::nullopt);

    EXPECT_EQ(store.shortcut(QStringLiteral("captureScreenTask")), controlOptionS);
    EXPECT_EQ(store.shortcut(QStringLiteral("unknownName")), std::nullopt);
}

} // namespace
