/*
 * Shows the credits of a skin as caption and value rows, with dashes throughout when there is no
 * skin. The contact and site rows are clickable; their texts come from the skin, so each passes
 * through a static function that builds or refuses the URL before the platform opens it. The rows
 * are also kept in a list, from which valueOf reads them back.
 */
#include "AboutSkinDialog.h"

#include "DialogCursors.h"
#include "DialogPanel.h"
#include "LinkLabel.h"
#include "platform/CursorTable.h"
#include "platform/Platform.h"
#include "skin/Skin.h"
#include "ui/AppIcon.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QUrl AboutSkinDialog::contactUrl(const QString& contact) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // As a path the text is encoded whole: a "?" in it cannot add a subject, body or further addresses.
    url.setPath(contact.trimmed(), QUrl::DecodedMode);
    return url;
}

// Trims the text, then accepts it only with an http or https scheme and a host. A bare host name
// without a scheme parses as a path, so its host is empty and it gives nothing.
std::optional<QUrl> AboutSkinDialog::siteUrl(const QString& site) {
    const QUrl url(site.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

AboutSkinDialog::AboutSkinDialog(CursorTable* cursors, const Skin* skin, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About This Skin"));
    setWindowIcon(appIcon());
    // The dialog deletes itself when closed, so it must be created with new and not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);

    QFrame* panel = whitePanel();
    QHBoxLayout* heading = dialogHeading(tr("About This Skin"));

    const QString none = QStringLiteral("---");
    auto* name = new QLabel(skin ? skin->name : none);
    auto* author = new QLabel(skin ? skin->author : none);
    auto* description = new QLabel(skin ? skin->description : none);
    description->setWordWrap(true);
    auto* contact = new LinkLabel(skin ? skin->contact : none);
    auto* site = new LinkLabel(skin ? skin->site : none);
    auto* version = new QLabel(skin ? QString::number(skin->version) : none);
    auto* rows = new QFormLayout;
    // The captions are stored translated, and valueOf compares against them in that form.
    m_values = {{tr("Name:"), name},       {tr("Author:"), author}, {tr("Description:"), description},
                {tr("Contact:"), contact}, {tr("Website:"), site},  {tr("Version:"), version}};
    for (const auto& [caption, label] : m_values) {
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        rows->addRow(caption, label);
    }
    if (skin) {
        // The handlers keep copies of the texts, so a click does not depend on the skin object
        // still existing.
        const QString contactText = skin->contact, siteText = skin->site;
        connect(contact, &LinkLabel::clicked, this, [contactText] {
            // A blank contact would give a mail link without an address, so the click is ignored.
            if (!contactText.trimmed().isEmpty()) platform().openUrl(contactUrl(contactText));
        });
        connect(site, &LinkLabel::clicked, this, [siteText] {
            if (const auto url = siteUrl(siteText)) platform().openUrl(*url);
        });
    }

    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(heading);
    panelLayout->addLayout(rows);

    auto* ok = new QPushButton(tr("&Ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(ok, 0, Qt::AlignHCenter);

    auto* cursorRule = new DialogCursors(cursors, this);
    for (QWidget* w : {static_cast<QWidget*>(contact), static_cast<QWidget*>(site), static_cast<QWidget*>(ok)})
        cursorRule->addClickable(w);
}

// Expects the caption as displayed, colon included; an unknown one gives an empty string.
QString AboutSkinDialog::valueOf(const QString& caption) const {
    for (const auto& [c, label] : m_values)
        if (c == caption) return label->text();
    return {};
}
