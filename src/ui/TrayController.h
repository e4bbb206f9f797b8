#pragma once

#include <QObject>

#include <memory>

class QMenu;
class TrayIcon;

// The notification-area icon of the program: the live reading in its tip, the popup menu on either button,
// and a double click that brings the instrument back.
class TrayController : public QObject {
    Q_OBJECT
public:
    TrayController();
    ~TrayController() override;

    // Shown or not; `menu` on both buttons, or no menu at all.
    void setup(bool shown, QMenu* menu);
    void setTip(const QString& tip);
    QString tip() const;
    TrayIcon& icon() { return *m_icon; }

signals:
    void showRequested();

private:
    std::unique_ptr<TrayIcon> m_icon;
};
