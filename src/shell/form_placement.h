#pragma once
// A window's position, size and maximized state, kept between runs under
// AppKey + "\" + the window's object name in the per-user settings store.

#include <QRect>
#include <QString>

class QWidget;

namespace tabulora {

// With the key present: the stored rectangle, its size limited to the
// screen's, and maximized when so stored (defaultMaximized when the value is
// missing). Without it: defaultRect and defaultMaximized.
void RestoreFormPlacement(QWidget& form, const QRect& defaultRect, const QString& appKey,
                          bool defaultMaximized);

// A window in the normal state stores its rectangle; a maximized one stores
// only the flag, so that the normal rectangle saved before is the one it
// returns to; a minimized one stores nothing but Maximize = false.
void SaveFormPlacement(const QWidget& form, const QString& appKey);

} // namespace tabulora
