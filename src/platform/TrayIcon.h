#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "TrayClickRule.h"

class QSystemTrayIcon;

// The notification-area icon: shown while enabled, a tip, a menu for each mouse button, a double click.
// The left-click menu waits until a click is known not to begin a double click; the right-click menu opens
// at once.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    void setEnabled(bool on);
    bool enabled() const { return m_enabled; }
    void setIcon(const QIcon& icon);
    void setTip(const QString& tip);
    QString tip() const { return m_tip; }
    void setPopupMenuL(QMenu* menu) { m_menuL = menu; }
    void setPopupMenuR(QMenu* menu);
    QMenu* popupMenuL() const { return m_menuL; }
    QMenu* popupMenuR() const { return m_menuR; }
    bool isShown() const;

signals:
    void doubleClicked();

private:
    void ensureIcon();
    void leftClicked();
    void hostDoubleClicked();
    void clickWaited();

    QSystemTrayIcon* m_tray = nullptr;
    QIcon m_iconImage;
    QString m_tip;
    bool m_enabled = false;
    QPointer<QMenu> m_menuL, m_menuR;
    TrayClickRule m_clicks;
    QTimer m_clickTimer;
    QPoint m_clickPos; // where the waiting click was, for its menu
};
