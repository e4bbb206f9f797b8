#pragma once

#include <QMenu>

class ActionRegistry;
class QActionGroup;
class SkinCatalog;
class UnitTable;

// The popup menu, built from the action registry: the Units submenu (its commands and one entry per unit),
// the Skins submenu (the qualities, the base skin and one entry per further skin of the catalogue, About This
// Skin, Get More Skins), Options, the angle commands, Exit, and Show as the default item.
class PopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit PopupMenu(ActionRegistry& actions);

    // The Units submenu afresh: its two commands, then one radio entry per unit, the selected one checked.
    void buildUnits(const UnitTable& units);
    // The catalogue's skins after the base skin, the selected one checked.
    void buildSkins(const SkinCatalog& skins);

    QMenu* unitsMenu() const { return m_units; }
    QMenu* skinsMenu() const { return m_skins; }
    QMenu* copyMenu() const { return m_copy; }

signals:
    void unitChosen(int index);
    void skinChosen(int index);

private:
    QMenu* m_units = nullptr;
    QMenu* m_skins = nullptr;
    QMenu* m_copy = nullptr;
    QAction* m_baseSkin = nullptr;
    QAction* m_skinsEnd = nullptr; // the separator the skin entries stand before
    QActionGroup* m_unitGroup = nullptr;
    QActionGroup* m_skinGroup = nullptr;
};
