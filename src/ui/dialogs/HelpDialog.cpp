/*
 * Shows the two help texts in read-only boxes stacked in one white panel, with a tab bar under
 * them that decides which one is visible. The constructor has makePanel create the boxes and tabs,
 * shows the first page, and only then hands the finished widgets to the cursor helper. A click on
 * the logo or the link opens the web page, and closing the box deletes it.
 */
#include "HelpDialog.h"

#include "DialogCursors.h"
#include "DialogPanel.h"
#include "HelpTexts.h"
#include "LinkLabel.h"
#include "core/AppInfo.h"
#include "ui/AppIcon.h"
#include "ui/WebLinks.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* textBox(const QString& text) {
    auto* box = new QPlainTextEdit(text);
    box->setReadOnly(true);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A scroll bar that is always there keeps the width reckoned below right for a short text too.
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Wide enough for the guide's lines, as the fixed-pitch text was written for.
    box->setMinimumSize(box->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 66 +
                            box->verticalScrollBar()->sizeHint().width() + 12,
                        260);
    return box;
}

} // namespace

HelpDialog::HelpDialog(CursorTable* cursors, const QString& pictureFolder, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Tarvel Help"));
    setWindowIcon(appIcon());
    // The box deletes itself when closed, so it has to be created with new, and a caller must not
    // use a plain pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* ok = new QPushButton(tr("&Ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makePanel(pictureFolder));
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // The tab bar picked its first tab before currentChanged was connected, so the first page has
    // to be shown by hand; without this both boxes would be visible.
    showTab(0);

    m_cursors = new DialogCursors(cursors, this);
    for (QWidget* w : findChildren<LinkLabel*>()) m_cursors->addClickable(w);
    m_cursors->addClickable(ok);
    m_cursors->addClickable(m_tabs);
}

QWidget* HelpDialog::makePanel(const QString& pictureFolder) {
    QFrame* panel = whitePanel();
    const QString version = QLatin1String(AppVersion);
    QHBoxLayout* top = dialogHeading(tr("Tarvel %1 Help").arg(version), tr("Version %1 for Linux on X11").arg(version));
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap(pictureFolder + QStringLiteral("help.png")));
    top->addWidget(picture);

    auto* logo = new LinkLabel;
    logo->setPixmap(appIconPixmap(28));
    auto* link = new LinkLabel(QString::fromLatin1(MakerHost));
    for (LinkLabel* l : {logo, link})
        connect(l, &LinkLabel::clicked, this, [] { openWebLink(QStringLiteral("help")); });
    auto* links = new QHBoxLayout;
    links->addWidget(logo);
    links->addWidget(link);
    links->addStretch();

    m_quickStart = textBox(quickStartText());
    m_instructions = textBox(fullInstructionsText());
    m_tabs = new QTabBar;
    m_tabs->addTab(tr("Quick Start"));
    m_tabs->addTab(tr("Full Instructions"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    connect(m_tabs, &QTabBar::currentChanged, this, &HelpDialog::showTab);

    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(top);
    layout->addLayout(links);
    layout->addWidget(m_quickStart, 1);
    layout->addWidget(m_instructions, 1);
    layout->addWidget(m_tabs);
    return panel;
}

void HelpDialog::showTab(int index) {
    // An index other than 0 or 1, such as -1 for no tab, hides both boxes.
    m_quickStart->setVisible(index == 0);
    m_instructions->setVisible(index == 1);
}
