#pragma once

#include "platform/shortcuts/GlobalShortcuts.h"

#include <QSettings>
#include <memory>

// The shortcuts of an X11 session. Each combination is grabbed on the X11 root windows through Qt's own X
// connection, so it reaches the program whichever application is in front. Without an X11 session nothing
// is grabbed and every name reports that as its problem; `whyNoOtherWay`, given for a Wayland session,
// says why nothing else works there and keeps the grabs off even under XWayland. Make it after the
// QGuiApplication, whose X connection it uses.
class X11GlobalShortcuts final : public GlobalShortcuts {
    Q_OBJECT

public:
    explicit X11GlobalShortcuts(QSettings& settings, QObject* parent = nullptr,
                                const QString& whyNoOtherWay = {});
    ~X11GlobalShortcuts() override;

    void define(const QString& name, const GlobalShortcut& initial) override;
    std::optional<GlobalShortcut> shortcut(const QString& name) const override;
    // Grabs the new combination in place of the old one.
    void setShortcut(const QString& name, const std::optional<GlobalShortcut>& shortcut) override;
    void enable(const QString& name) override;
    std::optional<QString> problem(const QString& name) const override;
    bool isActive(const QString& name) const override;
    QString displayText(const QString& name) const override;
    std::optional<QString> nameUsing(const GlobalShortcut& shortcut,
                                     const QString& except = {}) const override;
    void setGrabsSuspended(bool suspended) override;
    void retryRefusedGrabs() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
