#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QWidget>

#include "desktopintegration/TrayIcon.h"

// Records what the launcher asks of its tray icon; clicks are raised by the test.
class FakeTrayIcon final : public TrayIcon
{
    Q_OBJECT

public:
    struct Balloon
    {
        QString title;
        QString text;
        BalloonIcon icon;
        int seconds;
    };

    void setIcon(const QIcon& newIcon) override
    {
        icon = newIcon;
        calls.append(QStringLiteral("setIcon"));
    }
    void setIconVisible(bool visible) override
    {
        iconVisible = visible;
        calls.append(QStringLiteral("setIconVisible"));
    }
    void setHint(const QString& newHint) override
    {
        hint = newHint;
        calls.append(QStringLiteral("setHint"));
    }
    void showBalloon(const QString& title, const QString& text, BalloonIcon kind, int seconds) override
    {
        balloons.append({title, text, kind, seconds});
        calls.append(QStringLiteral("showBalloon"));
    }
    void setMainWindow(QWidget* window) override { mainWindow = window; }
    void hideMainWindow() override
    {
        calls.append(QStringLiteral("hideMainWindow"));
        if (mainWindow) {
            mainWindow->hide();
        }
    }
    void showMainWindow() override
    {
        calls.append(QStringLiteral("showMainWindow"));
        if (mainWindow) {
            mainWindow->show();
        }
    }
    bool isDocked() const override { return iconDocked; }
    // A notification area appears and takes the icon.
    void dock()
    {
        iconDocked = true;
        emit docked();
    }

    QIcon icon;
    bool iconDocked = true;
    bool iconVisible = false;
    QString hint;
    QList<Balloon> balloons;
    QStringList calls;
    QWidget* mainWindow = nullptr;
};
