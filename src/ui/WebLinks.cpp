/*
 * Turns the values an installation stored into a link with an encoded query, and hands it to the
 * desktop. A missing store key gives empty values, whose empty version makes webLinkUrl return
 * nothing, so openWebLink then quietly does nothing.
 */
#include "WebLinks.h"

#include "core/AppInfo.h"
#include "formats/NumberFormat.h"
#include "platform/ConfigStore.h"
#include "platform/Platform.h"

#include <QList>

#include <cmath>

namespace {
const QString StoreKey = QStringLiteral("\\Software\\Ostrabel\\Tarvel");
} // namespace

std::optional<QUrl> webLinkUrl(const InstallerValues& values, const QString& action) {
    // The version is written by the installation, not by the user: read it the same in every locale.
    bool ok = false;
    const double v = values.version.trimmed().toDouble(&ok);
    // The bound keeps the whole part well inside the range of qint64 for the conversion below.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e9) return std::nullopt;
    // "1.25" gives ver 1 and minorver 2.5. For "1.1" the subtraction leaves slightly more than 1
    // after the multiplication, which rounding to 15 digits removes.
    const double major = std::trunc(v);
    QList<std::pair<const char*, QString>> items = {
        {"app", values.appId},
        {"ver", QString::number(qint64(major))},
        {"minorver", formatGeneral((v - major) * 10, 15, QStringLiteral("."))}};
    if (!action.isEmpty()) items.append({"action", action});
    if (!values.aid.isEmpty()) items.append({"aid", values.aid});
    // Every value encoded, so that none can add keys or change the address.
    QByteArray query;
    for (const auto& [key, value] : items)
        query += (query.isEmpty() ? "" : "&") + QByteArray(key) + '=' + QUrl::toPercentEncoding(value);
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromLatin1(MakerHost));
    url.setPath(QStringLiteral("/link.asp"));
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

InstallerValues installerValues() {
    ConfigStore store;
    if (!store.openKey(StoreKey, true)) return {};
    return InstallerValues{store.readString(QStringLiteral("Version")), store.readString(QStringLiteral("appid")),
                           store.readString(QStringLiteral("aid"))};
}

void openWebLink(const QString& action) {
    if (const auto url = webLinkUrl(installerValues(), action)) platform().openUrl(*url);
}
