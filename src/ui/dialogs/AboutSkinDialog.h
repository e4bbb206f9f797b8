#pragma once

#include <QDialog>
#include <QUrl>

#include <optional>

class CursorTable;
class QLabel;
class Skin;

// The credits of the current skin: its name, author, description, a mail link to its contact, a link to its
// web site and its version.
class AboutSkinDialog : public QDialog {
    Q_OBJECT
public:
    AboutSkinDialog(CursorTable* cursors, const Skin* skin, QWidget* parent = nullptr);

    // What the two links open: a "mailto:" address holding the whole contact text, and the site only when it
    // is a web address (http or https).
    static QUrl contactUrl(const QString& contact);
    static std::optional<QUrl> siteUrl(const QString& site);

    QString valueOf(const QString& caption) const;

private:
    QList<QPair<QString, QLabel*>> m_values;
};
