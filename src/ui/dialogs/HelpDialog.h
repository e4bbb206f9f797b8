#pragma once

#include <QDialog>

class CursorTable;
class QPlainTextEdit;
class QTabBar;

// The help box: the quick start and the full instructions on two tabs, with a link to the maker's help. Each
// one shows itself without blocking and goes away when closed.
class HelpDialog : public QDialog {
    Q_OBJECT
public:
    // `pictureFolder` holds the artwork ("help.png"), with its trailing "/".
    HelpDialog(CursorTable* cursors, const QString& pictureFolder, QWidget* parent = nullptr);

    QTabBar* tabs() const { return m_tabs; }
    QPlainTextEdit* quickStart() const { return m_quickStart; }
    QPlainTextEdit* instructions() const { return m_instructions; }

private:
    QWidget* makePanel(const QString& pictureFolder);
    void showTab(int index);

    QTabBar* m_tabs = nullptr;
    QPlainTextEdit* m_quickStart = nullptr;
    QPlainTextEdit* m_instructions = nullptr;
    class DialogCursors* m_cursors = nullptr;
};
