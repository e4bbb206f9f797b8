/*
 * Builds the fixed part of the menu once, from actions shared with the registry, and afterwards
 * replaces just the unit and skin entries when their tables change. Choosing such an entry changes
 * nothing here: it emits the entry's index, and whoever listens does the switching. The two
 * rebuilds find their entries differently, units by position after three fixed items, skins
 * between two remembered actions, so the order in which the constructor adds items matters to
 * both.
 */
#include "PopupMenu.h"

#include "ActionRegistry.h"
#include "AppIcon.h"
#include "core/UnitTable.h"
#include "skin/SkinCatalog.h"

#include <QActionGroup>
#include <QCoreApplication>

PopupMenu::PopupMenu(ActionRegistry& actions) {
    const auto a = [&](Command c) { return actions.action(c); };
    m_units = addMenu(QCoreApplication::translate("Menu", "Units"));

    m_skins = addMenu(QCoreApplication::translate("Menu", "Skins"));
    QMenu* quality = m_skins->addMenu(QCoreApplication::translate("Menu", "Skin Quality"));
    for (Command q : {Command::QualityLow, Command::QualityNormal, Command::QualityHigh, Command::QualityHighSmooth})
        quality->addAction(a(q));
    m_skins->addSeparator();
    // An action group is exclusive by default, so checking one skin unchecks the one before. The
    // base skin stays in it for good as index 0.
    m_skinGroup = new QActionGroup(this);
    m_baseSkin = m_skins->addAction(QCoreApplication::translate("Menu", "Base Skin"));
    m_baseSkin->setCheckable(true);
    m_baseSkin->setChecked(true);
    m_skinGroup->addAction(m_baseSkin);
    connect(m_baseSkin, &QAction::triggered, this, [this] { emit skinChosen(0); });
    m_skinsEnd = m_skins->addSeparator();
    m_skins->addAction(a(Command::AboutThisSkin));
    m_skins->addAction(a(Command::GetMoreSkins));

    QMenu* options = addMenu(QCoreApplication::translate("Menu", "Options"));
    for (Command c : {Command::StayOnTop, Command::ThinColorBars, Command::ShowTooltips, Command::RunAtStartUp,
                      Command::HideSplash})
        options->addAction(a(c));
    options->addSeparator();
    for (Command c : {Command::ShowLoupe, Command::SnapToEdges, Command::RelatedAngles, Command::LockInstrument})
        options->addAction(a(c));
    options->addSeparator();
    options->addAction(a(Command::CenterOnScreen));
    options->addSeparator();
    options->addAction(a(Command::Help));
    a(Command::VisitWebsite)->setIcon(appIcon());
    options->addAction(a(Command::VisitWebsite));

    addSeparator();
    addAction(a(Command::StickyAngles));
    addAction(a(Command::LinkAngles));
    addAction(a(Command::SwapAngles));
    m_copy = addMenu(QCoreApplication::translate("Menu", "Copy"));
    for (Command c : {Command::CopyReading, Command::CopySupplement, Command::CopyComplement, Command::CopyReflex,
                      Command::CopySlideA, Command::CopySlideB})
        m_copy->addAction(a(c));
    addSeparator();
    addAction(a(Command::Exit));
    addAction(a(Command::Show));
    setDefaultAction(a(Command::Show));

    // These three must stay the first items of the submenu: buildUnits keeps positions 0 to 2 and
    // deletes everything after them.
    m_units->addAction(a(Command::CalibrateUnits));
    m_units->addAction(a(Command::SetZeroAngle));
    m_units->addSeparator();
}

void PopupMenu::buildUnits(const UnitTable& units) {
    const QList<QAction*> items = m_units->actions();
    // The two commands and the separator stay; the unit entries are made again.
    for (qsizetype i = 3; i < items.size(); ++i) {
        // The loop walks a copy of the list, so positions stay right while the menu shrinks.
        m_units->removeAction(items[i]);
        delete items[i];
    }
    delete m_unitGroup;
    m_unitGroup = new QActionGroup(this);
    for (int i = 0; i < units.count(); ++i) {
        QAction* entry = m_units->addAction(units.name(i));
        entry->setCheckable(true);
        entry->setChecked(i == units.selectedUnit());
        m_unitGroup->addAction(entry);
        // The index is captured by value, so the entries hold good only for the table they were
        // built from.
        connect(entry, &QAction::triggered, this, [this, i] { emit unitChosen(i); });
    }
}

void PopupMenu::buildSkins(const SkinCatalog& skins) {
    const QList<QAction*> items = m_skins->actions();
    // The quality submenu, a separator and the base skin take positions 0 to 2, so with two
    // further skins first is 3 and end is 5.
    const qsizetype first = items.indexOf(m_baseSkin) + 1, end = items.indexOf(m_skinsEnd);
    for (qsizetype i = first; i < end; ++i) {
        m_skins->removeAction(items[i]);
        delete items[i];
    }
    // Index 0 is the base skin, which has its own lasting entry.
    for (int i = 1; i < skins.names().size(); ++i) {
        auto* entry = new QAction(skins.names()[i], m_skins);
        entry->setCheckable(true);
        m_skinGroup->addAction(entry);
        m_skins->insertAction(m_skinsEnd, entry);
        connect(entry, &QAction::triggered, this, [this, i] { emit skinChosen(i); });
        if (i == skins.selectedIndex()) entry->setChecked(true);
    }
    // Deleting a checked entry leaves the group with nothing checked, so the base skin has to be
    // checked again explicitly.
    if (skins.selectedIndex() == 0) m_baseSkin->setChecked(true);
}
