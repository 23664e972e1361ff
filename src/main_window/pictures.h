#pragma once
// The main window's pictures, drawn here: the sub-menu icons (numbered as the icon resources the
// window asks for), the cursor over the sub-menu buttons, the logo, the background of the sites
// that have their own, the splash picture and the top-strip buttons.
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace mainwindow {

// The icon resource numbered `resource`: 1 to 6, 10 and 11, 20 to 25, 30 to 36, 40 and 41.
QIcon SubMenuIcon(int resource);
// The cursor resource 101.
QCursor SubMenuCursor();
// A picture file of the program's folder when there is one, else the drawn picture.
QPixmap ProgramPicture(const QString& fileName, QSize size);
// The logo panel's picture ("VisualKVD.JPG") and the background of QASLEN and QASTOR
// ("KVD_QASLEN.jpg"), drawn.
QPixmap LogoPicture(QSize size);
QPixmap SiteBackground(QSize size);
QPixmap SplashPicture(QSize size);
QIcon PackageIcon();
QIcon PendingIcon();
QIcon CommunicationIcon();
QIcon TransactionIcon();

}  // namespace mainwindow
