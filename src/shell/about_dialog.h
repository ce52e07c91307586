#pragma once
// The about box: the program's version, the maker's web site and mail
// address, and a small animation while it is open.

#include <QDialog>

class QLabel;

namespace tabulora {

// The version as the about box shows it: the four numbers of a file version
// ("3.1.0.17") without the third one ("3.1.17"); "-" when there is no
// version of four numbers.
QString AboutVersionText(const QString& fileVersion);

class TUniAboutDlg : public QDialog {
  Q_OBJECT

public:
  // fileVersion: the program's version of four numbers.
  explicit TUniAboutDlg(const QString& fileVersion, QWidget* parent = nullptr);

  // The bold version line ("Version  3.1.17").
  QString VersionLine() const;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QLabel* FVersionLabel;
};

} // namespace tabulora
