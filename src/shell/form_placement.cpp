/*
 * Stores and restores a window's geometry through TxRegistry, under one key per window named after
 * its objectName.
 */
#include "shell/form_placement.h"

#include "shell/registry.h"

#include <QScreen>
#include <QWidget>

namespace tabulora {

namespace {

const QString kRect = QStringLiteral("Rect");
const QString kMaximize = QStringLiteral("Maximize");

QString FormKey(const QWidget& form, const QString& appKey) {
  // Adds the separator only when appKey lacks a trailing backslash, so "A\B" and "A\B\" both give
  // "A\B\MainForm" for a window named MainForm.
  return appKey + (appKey.endsWith(u'\\') ? QString() : QStringLiteral("\\")) + form.objectName();
}

} // namespace

void RestoreFormPlacement(QWidget& form, const QRect& defaultRect, const QString& appKey,
                          bool defaultMaximized) {
  TxRegistry registry;
  const QString key = FormKey(form, appKey);
  QRect rect = defaultRect;
  bool maximized = defaultMaximized;
  if (registry.OpenKey(key, false)) {
    rect = registry.ReadRect(kRect, defaultRect);
    const QSize screen = form.screen()->geometry().size();
    // A rectangle saved on a larger screen is shrunk to fit the current one; its stored position
    // is kept unchanged.
    rect.setWidth(std::min(rect.width(), screen.width()));
    rect.setHeight(std::min(rect.height(), screen.height()));
    maximized = registry.ReadBool(kMaximize, defaultMaximized);
  }
  form.setGeometry(rect);
  if (maximized) form.setWindowState(form.windowState() | Qt::WindowMaximized);
}

void SaveFormPlacement(const QWidget& form, const QString& appKey) {
  TxRegistry registry;
  registry.OpenKey(FormKey(form, appKey), true);
  registry.WriteBool(kMaximize, false);
  if (form.isMinimized()) return;
  if (form.isMaximized()) {
    registry.WriteBool(kMaximize, true);
    return;
  }
  registry.WriteRect(kRect, form.geometry());
}

} // namespace tabulora
