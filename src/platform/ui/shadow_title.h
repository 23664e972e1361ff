#pragma once
// A big bold title with a grey shadow under it, as the pick lists show their captions.
class QLabel;
class QWidget;

namespace ui {
// Builds the pair (object names "lblTitle" and "lblSTitle") in a container owned by `parent`.
QWidget* MakeShadowTitle(QWidget* parent, QLabel** title, QLabel** shadow);
}  // namespace ui
