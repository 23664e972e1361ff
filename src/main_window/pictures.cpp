/*
 * Paints icons, a cursor and banner pictures with QPainter when they are asked for. Icons take one
 * path: a tile colour and a standard glyph of the current Qt style go to tile(), and the pixmap it
 * paints is wrapped in a QIcon. The large pictures share banner(), which lays out a gradient, the
 * lung mark and two lines of text in proportion to the size. Nothing is cached here, so a caller
 * that needs a picture often should keep it. The glyphs come from the application's style, so a
 * QApplication must exist first.
 */
#include "main_window/pictures.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTransform>

namespace mainwindow {

namespace {

constexpr int kIconSide = 48;

struct IconFace {
  // The numbers have gaps (6 is followed by 10), so a row is found by comparing this field, not by
  // using the number as an index.
  int resource;
  QStyle::StandardPixmap glyph;
  QColor tile;
};

// One tile colour per category, one standard glyph per function.
const IconFace kFaces[] = {
    {1, QStyle::SP_FileDialogInfoView, QColor(0x3A, 0x7B, 0xD5)},
    {2, QStyle::SP_DialogSaveButton, QColor(0x3A, 0x7B, 0xD5)},
    {3, QStyle::SP_DirHomeIcon, QColor(0x3A, 0x7B, 0xD5)},
    {4, QStyle::SP_MessageBoxWarning, QColor(0x3A, 0x7B, 0xD5)},
    {5, QStyle::SP_DialogOpenButton, QColor(0x3A, 0x7B, 0xD5)},
    {6, QStyle::SP_DriveFDIcon, QColor(0x3A, 0x7B, 0xD5)},
    {10, QStyle::SP_FileDialogDetailedView, QColor(0x2E, 0x9E, 0x6B)},
    {11, QStyle::SP_FileDialogContentsView, QColor(0x2E, 0x9E, 0x6B)},
    {20, QStyle::SP_DialogCancelButton, QColor(0xC2, 0x7C, 0x2C)},
    {21, QStyle::SP_BrowserReload, QColor(0xC2, 0x7C, 0x2C)},
    {22, QStyle::SP_FileIcon, QColor(0xC2, 0x7C, 0x2C)},
    {23, QStyle::SP_DirIcon, QColor(0xC2, 0x7C, 0x2C)},
    {24, QStyle::SP_DirOpenIcon, QColor(0xC2, 0x7C, 0x2C)},
    {25, QStyle::SP_DialogYesButton, QColor(0xC2, 0x7C, 0x2C)},
    {30, QStyle::SP_FileDialogListView, QColor(0x7E, 0x57, 0xC2)},
    {31, QStyle::SP_DesktopIcon, QColor(0x7E, 0x57, 0xC2)},
    {32, QStyle::SP_FileDialogStart, QColor(0x7E, 0x57, 0xC2)},
    {33, QStyle::SP_FileDialogEnd, QColor(0x7E, 0x57, 0xC2)},
    {34, QStyle::SP_MessageBoxInformation, QColor(0x7E, 0x57, 0xC2)},
    {35, QStyle::SP_MessageBoxQuestion, QColor(0x7E, 0x57, 0xC2)},
    {36, QStyle::SP_DriveNetIcon, QColor(0x7E, 0x57, 0xC2)},
    {40, QStyle::SP_DialogCloseButton, QColor(0xB0, 0x3A, 0x3A)},
    {41, QStyle::SP_DialogResetButton, QColor(0xB0, 0x3A, 0x3A)},
};

// `fallback` is drawn only when `glyph` yields no pixmap, which is how a null QIcon ends up as a
// numbered tile.
QPixmap tile(const QColor& colour, const QIcon& glyph, const QString& fallback) {
  QPixmap pm(kIconSide, kIconSide);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, kIconSide);
  g.setColorAt(0, colour.lighter(140));
  g.setColorAt(1, colour.darker(110));
  p.setPen(QPen(colour.darker(150), 1.5));
  p.setBrush(g);
  // The inset leaves room for the outline: the rectangle runs from 1.5 to 46.5, and half of the
  // 1.5 wide pen takes the stroke out to 0.75 and 47.25, still inside the 48 pixels.
  p.drawRoundedRect(QRectF(1.5, 1.5, kIconSide - 3, kIconSide - 3), 9, 9);
  const QPixmap face = glyph.pixmap(28, 28);
  if (!face.isNull()) {
    // QIcon may hand back less than the 28 pixels asked for, so the offset uses the real size: a
    // 28 pixel glyph starts at 10, a 16 pixel one at 16.
    p.drawPixmap((kIconSide - face.width()) / 2, (kIconSide - face.height()) / 2, face);
  } else {
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, fallback);
  }
  return pm;
}

QStyle* style() { return QApplication::style(); }

// Two lobes and a windpipe: the department's mark.
void drawLungs(QPainter& p, const QRectF& r, const QColor& colour) {
  // The pen, brush and render hint set below are undone by the restore at the end, so the caller's
  // painter comes back as it was.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour.darker(130), r.width() / 40));
  p.setBrush(colour);
  const double w = r.width(), h = r.height();
  QPainterPath left;
  left.moveTo(r.left() + w * 0.46, r.top() + h * 0.30);
  left.cubicTo(r.left() + w * 0.20, r.top() + h * 0.20, r.left() + w * 0.02, r.top() + h * 0.75,
               r.left() + w * 0.14, r.top() + h * 0.95);
  left.cubicTo(r.left() + w * 0.30, r.top() + h * 1.02, r.left() + w * 0.46, r.top() + h * 0.85,
               r.left() + w * 0.46, r.top() + h * 0.30);
  const double centre = r.left() + w / 2;
  // Mirrors the left lobe about the centre line: the scale negates x, then the translation adds
  // twice the centre. With r.left() at 0 and a width of 100, the inner edge at 46 maps to 54,
  // which leaves a gap of 8 for the windpipe.
  const QPainterPath right = QTransform().translate(2 * centre, 0).scale(-1, 1).map(left);
  p.drawPath(left);
  p.drawPath(right);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(colour.darker(130), w / 18, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(r.left() + w * 0.5, r.top()), QPointF(r.left() + w * 0.5, r.top() + h * 0.38));
  p.restore();
}

QPixmap banner(QSize size, const QColor& top, const QColor& bottom, const QColor& mark, const QColor& ink,
               const QString& title, const QString& subtitle) {
  // QSize counts as empty when either side is zero or less; a pixmap of that size could not be
  // painted on.
  if (size.isEmpty()) size = QSize(640, 480);
  QPixmap pm(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, size.height());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillRect(pm.rect(), g);
  // The shorter side sets the size of the mark, so it fits both wide and tall pictures. At 640 by
  // 480 it is 216, placed at x 212 and y 57.6.
  const double side = qMin(size.width(), size.height()) * 0.45;
  drawLungs(p, QRectF((size.width() - side) / 2, size.height() * 0.12, side, side), mark);
  QFont f(QStringLiteral("Verdana"));
  f.setBold(true);
  f.setPixelSize(qMax(12, size.height() / 10));
  p.setFont(f);
  p.setPen(ink);
  // Starts below the mark with a gap of 4% of the height: at 640 by 480 that is int(57.6 + 216 +
  // 19.2) = 292, with a height of 80. The subtitle uses the same rectangle moved down by its own
  // height, to 372.
  const QRect lower(0, int(size.height() * 0.12 + side + size.height() * 0.04), size.width(), size.height() / 6);
  p.drawText(lower, Qt::AlignHCenter | Qt::AlignTop, title);
  f.setBold(false);
  f.setPixelSize(qMax(9, size.height() / 24));
  p.setFont(f);
  p.drawText(lower.translated(0, lower.height()), Qt::AlignHCenter | Qt::AlignTop, subtitle);
  return pm;
}

// The empty fallback means that a glyph the style lacks leaves a plain coloured tile.
QIcon drawnButton(const QColor& colour, QStyle::StandardPixmap glyph) {
  return QIcon(tile(colour, style()->standardIcon(glyph), QString()));
}

}  // namespace

// The glyph is painted into the pixmap here, so an icon already handed out does not follow a later
// change of style.
QIcon SubMenuIcon(int resource) {
  for (const IconFace& face : kFaces)
    if (face.resource == resource) return QIcon(tile(face.tile, style()->standardIcon(face.glyph), QString::number(resource)));
  // A number without a row still gives a visible icon: 7 becomes a grey tile reading "7".
  return QIcon(tile(Qt::gray, QIcon(), QString::number(resource)));
}

QCursor SubMenuCursor() {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath arrow;
  arrow.moveTo(2, 2);
  arrow.lineTo(2, 24);
  arrow.lineTo(8, 18);
  arrow.lineTo(13, 29);
  arrow.lineTo(17, 27);
  arrow.lineTo(12, 16);
  arrow.lineTo(20, 16);
  arrow.closeSubpath();
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(QColor(0x16, 0x2C, 0x83));
  p.drawPath(arrow);
  // The hot spot is the arrow's tip, the point where the path starts; move one and the other must
  // follow, or clicks land beside the tip.
  return QCursor(pm, 2, 2);
}

// A picture loaded from disk is returned in its own dimensions; `size` matters only to the drawn
// ones, so callers must not count on getting that size.
QPixmap ProgramPicture(const QString& fileName, QSize size) {
  const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
  if (QFileInfo::exists(path)) {
    QPixmap pm(path);
    // A file that exists but cannot be decoded gives a null pixmap and falls through to the drawn
    // picture.
    if (!pm.isNull()) return pm;
  }
  // Just this one name, in upper or lower case, selects the site background; any other name falls
  // back to the logo.
  return fileName.compare(QStringLiteral("KVD_QASLEN.jpg"), Qt::CaseInsensitive) == 0 ? SiteBackground(size)
                                                                                       : LogoPicture(size);
}

QPixmap LogoPicture(QSize size) {
  return banner(size, QColor(0xF4, 0xF8, 0xFF), QColor(0xB8, 0xCC, 0xF0), QColor(0xE5, 0x73, 0x73),
                QColor(0x16, 0x2C, 0x83), QStringLiteral("Kavdell"), QStringLiteral("Pulmonary Department"));
}

QPixmap SiteBackground(QSize size) {
  return banner(size, QColor(0xE8, 0xFF, 0xE8), QColor(0x80, 0xD0, 0x80), QColor(0x2E, 0x7D, 0x32),
                QColor(0x1B, 0x5E, 0x20), QStringLiteral("Kavdell"), QStringLiteral("Pulmonary Department"));
}

QPixmap SplashPicture(QSize size) {
  return banner(size, QColor(0x16, 0x2C, 0x83), QColor(0x05, 0x0E, 0x30), QColor(0xEF, 0x9A, 0x9A), Qt::white,
                QStringLiteral("Kavdell"), QStringLiteral("Pulmonary Department"));
}

QIcon PackageIcon() { return drawnButton(QColor(0xC0, 0xA0, 0x30), QStyle::SP_DriveFDIcon); }
QIcon PendingIcon() { return drawnButton(QColor(0xD0, 0x50, 0x30), QStyle::SP_MessageBoxWarning); }
QIcon CommunicationIcon() { return drawnButton(QColor(0x30, 0x90, 0xD0), QStyle::SP_MessageBoxInformation); }
QIcon TransactionIcon() { return drawnButton(QColor(0x50, 0x50, 0x90), QStyle::SP_FileDialogDetailedView); }

}  // namespace mainwindow
