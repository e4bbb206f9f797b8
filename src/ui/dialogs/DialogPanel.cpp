/*
 * Builds the parts that dialogs share; both functions return objects without a parent, which the
 * caller puts into a layout so that Qt takes them over.
 */
#include "DialogPanel.h"

#include "ui/AppIcon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QFrame* whitePanel() {
    auto* panel = new QFrame;
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A child widget lets its parent's background show through unless this is on, so the white set
    // below would not be painted.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    return panel;
}

QHBoxLayout* dialogHeading(const QString& text, const QString& subtitle) {
    auto* icon = new QLabel;
    icon->setPixmap(appIconPixmap(32));
    auto* title = new QLabel(text);
    QFont bold(QStringLiteral("Verdana"));
    bold.setBold(true);
    title->setFont(bold);
    auto* titles = new QVBoxLayout;
    titles->addWidget(title);
    if (!subtitle.isEmpty()) {
        auto* small = new QLabel(subtitle);
        QFont f = small->font();
        // A 10 point font becomes 8.5 points.
        f.setPointSizeF(f.pointSizeF() * 0.85);
        small->setFont(f);
        titles->addWidget(small);
    }
    titles->addStretch();
    auto* heading = new QHBoxLayout;
    heading->addWidget(icon, 0, Qt::AlignTop);
    heading->addLayout(titles, 1);
    return heading;
}
