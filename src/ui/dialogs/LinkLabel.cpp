#include "LinkLabel.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    if (!text.isEmpty()) {
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        setPalette(p);
    }
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    // The press opens the link and goes no further: a window behind the label does not see it as its own.
    event->accept();
    if (event->button() == Qt::LeftButton) emit clicked();
}
