#pragma once

#include <QIcon>

// The program's icon (window, tray, dialogs), drawn rather than shipped.
QIcon AppIcon();
QPixmap AppIconPixmap(int size);
