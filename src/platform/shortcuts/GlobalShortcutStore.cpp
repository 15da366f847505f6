/*
 * Reads and writes each named shortcut as one settings value holding compact JSON, with false for
 * a cleared shortcut. Anything that fails to decode reads as none rather than as an error.
 */
#include "platform/shortcuts/GlobalShortcutStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <limits>

namespace {

const QString keyCodeMember = QStringLiteral("carbonKeyCode");
const QString modifiersMember = QStringLiteral("carbonModifiers");

// JSON numbers come back as doubles. 18 is taken, while 18.5, text, or a number beyond int's range
// is refused, so the cast below never gets a value it cannot hold.
std::optional<int> integerMember(const QJsonObject& object, const QString& member) {
    const QJsonValue value = object.value(member);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::trunc(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<GlobalShortcut> decode(const QVariant& value) {
    // An INI file gives every value back as text, the false of a cleared shortcut included; that text is
    // not a JSON object, so it reads as none like any other value that does not decode.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto keyCode = integerMember(object, keyCodeMember);
    const auto modifiers = integerMember(object, modifiersMember);
    // Both members are needed; an object holding only one of them reads as none.
    if (!keyCode || !modifiers)
        return std::nullopt;
    return GlobalShortcut{*keyCode, *modifiers};
}

QString encode(const GlobalShortcut& shortcut) {
    const QJsonObject object{{keyCodeMember, shortcut.carbonKeyCode},
                             {modifiersMember, shortcut.carbonModifiers}};
    // Example: {18, 4608} becomes {"carbonKeyCode":18,"carbonModifiers":4608}.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

GlobalShortcutStore::GlobalShortcutStore(QSettings& settings) : m_settings(settings) {}

QString GlobalShortcutStore::key(const QString& name) {
    return QLatin1String(keyPrefix) + name;
}

bool GlobalShortcutStore::define(const QString& name, const GlobalShortcut& initial) {
    // A cleared entry holds false and still counts as present, which is why define leaves it
    // cleared.
    if (m_settings.contains(key(name)))
        return false;
    m_settings.setValue(key(name), encode(initial));
    return true;
}

std::optional<GlobalShortcut> GlobalShortcutStore::shortcut(const QString& name) const {
    return decode(m_settings.value(key(name)));
}

void GlobalShortcutStore::setShortcut(const QString& name, const std::optional<GlobalShortcut>& shortcut) {
    if (shortcut)
        m_settings.setValue(key(name), encode(*shortcut));
    else
        m_settings.setValue(key(name), false);
}
