#pragma once
// The help module: created at start, before the main window, it shows the
// about box for the Help menu.

#include <QObject>

class QWidget;

namespace tabulora {

class TDataModuleHelp : public QObject {
  Q_OBJECT

public:
  // Becomes the program's help module (DataModuleHelp) until destroyed.
  explicit TDataModuleHelp(QObject* parent = nullptr);
  ~TDataModuleHelp() override;

  // Shows the about box modally over parent.
  void ShowAbout(QWidget* parent);
};

// The program's help module; null while there is none.
TDataModuleHelp* DataModuleHelp();

} // namespace tabulora
