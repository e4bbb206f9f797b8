#include "platform/PortalShortcut.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString DesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString SessionPath = QStringLiteral("/org/freedesktop/portal/desktop/session/1_1/s");

using Entry = PortalShortcut::Entry;

// The desktop's portal as the program meets it: requests answered by a Response signal on the request object the
// caller's token names, each answer chosen by the test.
class FakePortal : public QDBusVirtualObject {
public:
    bool hasInterface = true;
    uint version = 1;
    uint createAnswer = 0;
    uint bindAnswer = 0;
    bool takesWithSession = true; // ListShortcuts names what CreateSession brought, as Plasma 5.27 does
    bool bindsKey = true;

    QStringList calls;
    std::optional<Entry> asked; // the shortcut as the program described it
    bool closed = false;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusConnection bus = connection;
        const QList<QVariant> args = message.arguments();
        if (message.path() == SessionPath && message.member() == QStringLiteral("Close")) {
            closed = true;
            bus.send(message.createReply());
            return true;
        }
        const bool versionAsked = message.member() == QStringLiteral("Get") && args.value(0).toString() == Interface;
        if (!hasInterface || (message.interface() != Interface && !versionAsked)) {
            bus.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such method")));
            return true;
        }
        if (versionAsked) {
            bus.send(message.createReply(QVariant::fromValue(QDBusVariant(version))));
            return true;
        }
        calls << message.member();
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QVariantMap options = qdbus_cast<QVariantMap>(args.last());
        const QString token = options.value(QStringLiteral("handle_token")).toString();
        const QString request = DesktopPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
        bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));

        const auto shortcuts = [&](const QVariant& list) {
            QList<Entry> given;
            list.value<QDBusArgument>() >> given;
            if (!given.isEmpty()) asked = given.first();
        };
        const auto bound = [&] {
            QList<Entry> keys;
            if (asked)
                keys << Entry{asked->id, {{QStringLiteral("trigger_description"), QStringLiteral("Ctrl+Alt+Shift+U")}}};
            return QVariant::fromValue(keys);
        };
        uint answer = 0;
        QVariantMap results;
        if (message.member() == QStringLiteral("CreateSession")) {
            if (takesWithSession) shortcuts(options.value(QStringLiteral("shortcuts")));
            answer = createAnswer;
            results[QStringLiteral("session_handle")] = SessionPath;
        } else if (message.member() == QStringLiteral("ListShortcuts")) {
            results[QStringLiteral("shortcuts")] = takesWithSession ? bound() : QVariant::fromValue(QList<Entry>());
        } else if (message.member() == QStringLiteral("BindShortcuts")) {
            shortcuts(args.at(1));
            answer = bindAnswer;
            results[QStringLiteral("shortcuts")] = bindsKey ? bound() : QVariant::fromValue(QList<Entry>());
        }
        QDBusMessage response = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Response"));
        response << answer << results;
        bus.send(response);
        return true;
    }
};

// A session bus of our own, with the fake portal on a connection of its own.
class PortalShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        qDBusRegisterMetaType<Entry>();
        qDBusRegisterMetaType<QList<Entry>>();
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // No service folders: a real portal installed here must not be started in the fake one's place.
        ASSERT_TRUE(m_folder.isValid());
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_daemon.canReadLine(); }, 5000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    void TearDown() override {
        // Connections dropped while the bus thread still delivers to them crash or leak inside Qt D-Bus: each test
        // keeps its two for all its cases, and they go only once what is in flight has arrived.
        QTest::qWait(50);
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void offerPortal() {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("portal"));
        ASSERT_TRUE(bus.registerService(Service));
        ASSERT_TRUE(bus.registerVirtualObject(DesktopPath, &portal, QDBusConnection::SubPath));
    }
    // The portal leaves the bus, its connection stays.
    void withdrawPortal() {
        QDBusConnection bus(QStringLiteral("portal"));
        bus.unregisterObject(DesktopPath, QDBusConnection::UnregisterTree);
        bus.unregisterService(Service);
    }

    QDBusConnection client() { return QDBusConnection::connectToBus(m_address, QStringLiteral("client")); }

    void activate(const QString& session, const QString& id) {
        QDBusMessage signal = QDBusMessage::createSignal(DesktopPath, Interface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0) << QVariantMap();
        QDBusConnection(QStringLiteral("portal")).send(signal);
    }

    FakePortal portal;
    int presses = 0;
    std::optional<PortalShortcut::Unbound> unbound;

    std::unique_ptr<PortalShortcut> ask() {
        return std::make_unique<PortalShortcut>(
            client(), QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_U),
            [this] { ++presses; }, [this](PortalShortcut::Unbound why) { unbound = why; });
    }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

} // namespace

// The desktop binds the combination: its presses come as the portal's Activated signal, only for our session and
// our shortcut; the session closes with the object. Plasma 5.27's portal (version 1) takes the shortcut with the
// session and is not asked to bind it, as binding opens its settings at every start; a later portal binds it.
TEST_F(PortalShortcutTest, ABoundShortcutsPressesComeThroughThePortal) {
    struct Case {
        const char* what;
        uint version;
        bool takesWithSession;
        QStringList calls;
    };
    const Case cases[] = {
        {"version 1, taken with the session", 1, true, {"CreateSession", "ListShortcuts"}},
        {"version 1, not taken with the session", 1, false, {"CreateSession", "ListShortcuts", "BindShortcuts"}},
        {"version 2", 2, false, {"CreateSession", "BindShortcuts"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        portal.version = c.version;
        portal.takesWithSession = c.takesWithSession;
        portal.calls.clear();
        portal.asked.reset();
        portal.closed = false;
        presses = 0;
        offerPortal();
        auto shortcut = ask();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shortcut->boundTrigger().isEmpty(); }, 5000));
        EXPECT_EQ(shortcut->boundTrigger(), QStringLiteral("Ctrl+Alt+Shift+U"));
        EXPECT_EQ(portal.calls, c.calls);
        ASSERT_TRUE(portal.asked);
        EXPECT_EQ(portal.asked->properties.value(QStringLiteral("preferred_trigger")).toString(),
                  QStringLiteral("CTRL+ALT+SHIFT+u"));
        EXPECT_FALSE(portal.asked->properties.value(QStringLiteral("description")).toString().isEmpty());

        activate(SessionPath, QStringLiteral("elsewhere"));
        activate(SessionPath + QStringLiteral("x"), portal.asked->id);
        activate(SessionPath, portal.asked->id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return presses > 0; }, 5000));
        QTest::qWait(50);
        EXPECT_EQ(presses, 1);
        EXPECT_FALSE(unbound);

        shortcut.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return portal.closed; }, 5000));
        withdrawPortal();
    }
}

// Each way the desktop can leave the combination without a key is told once, as what the user must do differs.
TEST_F(PortalShortcutTest, AShortcutTheDesktopDoesNotBindIsToldWhy) {
    struct Case {
        const char* what;
        bool offered, hasInterface;
        uint createAnswer, bindAnswer;
        bool bindsKey;
        PortalShortcut::Unbound expected;
    };
    using U = PortalShortcut::Unbound;
    const Case cases[] = {
        {"no portal on the bus", false, true, 0, 0, true, U::NotOffered},
        {"a portal without global shortcuts", true, false, 0, 0, true, U::NotOffered},
        {"the session refused", true, true, 2, 0, true, U::Refused},
        {"the binding cancelled", true, true, 0, 1, true, U::Refused},
        {"bound, but to no key", true, true, 0, 0, false, U::NoKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        portal.hasInterface = c.hasInterface;
        portal.version = 2;
        portal.takesWithSession = false;
        portal.createAnswer = c.createAnswer;
        portal.bindAnswer = c.bindAnswer;
        portal.bindsKey = c.bindsKey;
        if (c.offered) offerPortal();
        unbound.reset();
        auto shortcut = ask();
        ASSERT_TRUE(QTest::qWaitFor([&] { return unbound.has_value(); }, 5000));
        EXPECT_EQ(*unbound, c.expected);
        EXPECT_TRUE(shortcut->boundTrigger().isEmpty());
        shortcut.reset();
        if (c.offered) withdrawPortal();
    }
}

// The portal names keys by their keysyms, not as Qt shows them.
TEST(PortalShortcut, TriggerNamesUseKeysymNames) {
    EXPECT_EQ(PortalShortcut::triggerName(QKeyCombination(Qt::MetaModifier, Qt::Key_F5)), QStringLiteral("LOGO+F5"));
    EXPECT_EQ(PortalShortcut::triggerName(QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp)),
              QStringLiteral("CTRL+Prior"));
    EXPECT_EQ(PortalShortcut::triggerName(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space)),
              QStringLiteral("CTRL+ALT+space"));
}
