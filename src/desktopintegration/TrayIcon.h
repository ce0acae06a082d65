#pragma once

#include <QObject>
#include <QString>

class QIcon;
class QWidget;

// The launcher's notification-area icon.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    enum class BalloonIcon { None, Information, Warning, Error };

    using QObject::QObject;
    ~TrayIcon() override = default;

    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setIconVisible(bool visible) = 0;
    // At most 127 characters are shown.
    virtual void setHint(const QString& hint) = 0;
    // Replaces a balloon being shown. Title at most 63 characters, text at most 255.
    virtual void showBalloon(const QString& title, const QString& text, BalloonIcon icon, int seconds) = 0;

    // The window hidden and shown from the tray; until it is set, hiding and showing do nothing.
    virtual void setMainWindow(QWidget* window) = 0;
    virtual void hideMainWindow() = 0;
    virtual void showMainWindow() = 0;

    // Whether a notification area holds the icon.
    virtual bool isDocked() const = 0;

signals:
    // One per left click; a double-click makes one.
    void clicked();
    // The menu item "Zakończ".
    void exitChosen();
    // A notification area took the icon, possibly long after it was asked to show.
    void docked();
    // The user clicked the balloon being shown.
    void balloonClicked();
};
