#pragma once

#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;

// The look the program's dialogs share: a white, sunken panel holding the content, headed by the program's
// icon and a bold title.
QFrame* whitePanel();
// The icon and the title in a row, with a small line under the title when `subtitle` is given.
QHBoxLayout* dialogHeading(const QString& text, const QString& subtitle = QString());
