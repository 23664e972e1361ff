/*
 * Builds a caption from two labels with the same text style, one grey and offset by margins, and
 * hands both back so that the caller can set their texts.
 */
#include "platform/ui/shadow_title.h"

#include <QGridLayout>
#include <QLabel>

namespace ui {

QWidget* MakeShadowTitle(QWidget* parent, QLabel** title, QLabel** shadow) {
  auto* box = new QWidget(parent);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  QFont big = box->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  *shadow = new QLabel(box);
  (*shadow)->setObjectName(QStringLiteral("lblSTitle"));
  (*shadow)->setFont(big);
  (*shadow)->setStyleSheet(QStringLiteral("color: gray; margin-left: 2px; margin-top: 2px;"));
  *title = new QLabel(box);
  (*title)->setObjectName(QStringLiteral("lblTitle"));
  (*title)->setFont(big);
  // Both labels share one grid cell, so they overlap; the title is created after the shadow and
  // therefore lies on top of it.
  grid->addWidget(*shadow, 0, 0);
  grid->addWidget(*title, 0, 0);
  return box;
}

}  // namespace ui
