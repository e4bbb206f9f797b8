#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QKeyCombination>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

// A key combination the Wayland desktop hears for the program through the XDG desktop portal's global shortcuts
// (KDE Plasma), where an X key grab only hears keys while one of the program's X windows has the keyboard. The
// portal answers later: the combination is asked for here, `onPress` runs whenever the desktop reports it, and
// `onUnbound` once if the desktop has no such portal or binds no key.
class PortalShortcut : public QObject {
    Q_OBJECT
public:
    enum class Unbound { NotOffered, Refused, NoKey };
    // One shortcut as the portal takes and gives it: its id and its properties.
    struct Entry {
        QString id;
        QVariantMap properties;
    };

    PortalShortcut(const QDBusConnection& bus, QKeyCombination keys, std::function<void()> onPress,
                   std::function<void(Unbound)> onUnbound, QObject* parent = nullptr);
    ~PortalShortcut() override;

    // The portal's name of a combination: modifiers, then the key's keysym name ("CTRL+ALT+SHIFT+u").
    static QString triggerName(QKeyCombination keys);
    // The key as the desktop describes it, once it has bound one.
    const QString& boundTrigger() const { return m_boundTrigger; }

signals:
    void bound();

private slots:
    void sessionCreated(uint response, const QVariantMap& results);
    void listed(uint response, const QVariantMap& results);
    void bindAnswered(uint response, const QVariantMap& results);
    void activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp, const QVariantMap& options);

private:
    void createSession();
    void bind();
    // Sends a portal request whose answer comes as a Response signal on a request object; `slot` takes it.
    void request(const QString& method, QList<QVariant> arguments, const char* slot);
    // Whether the answer names our shortcut with a key; keeps the key's description.
    bool takeTrigger(const QVariantMap& results);
    void fail(Unbound why);
    void fail(const QDBusError& error);

    QDBusConnection m_bus;
    QKeyCombination m_keys;
    std::function<void()> m_onPress;
    std::function<void(Unbound)> m_onUnbound;
    uint m_version = 0;
    QString m_session;
    QString m_boundTrigger;
    bool m_failed = false;
};

QDBusArgument& operator<<(QDBusArgument& arg, const PortalShortcut::Entry& e);
const QDBusArgument& operator>>(const QDBusArgument& arg, PortalShortcut::Entry& e);
Q_DECLARE_METATYPE(PortalShortcut::Entry)
