#pragma once

#include <QIcon>
#include <QPixmap>

// The program's icon (window, tray, dialogs), drawn rather than shipped.
QIcon appIcon();
QPixmap appIconPixmap(int size);
