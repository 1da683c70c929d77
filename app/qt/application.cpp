#include "app/qt/application.h"

#include <exception>

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QString>

#include "app/qt/unit1.h"
#include "host/texts.h"

namespace tesmora {

void SetApplicationIdentity() {
  QApplication::setApplicationName(QStringLiteral("Tesmora"));
  QGuiApplication::setDesktopFileName(QStringLiteral("tesmora"));
  QApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("tesmora"), QIcon(QStringLiteral(":/tesmora/tesmora.svg"))));
}

int RunApplication(int& argc, char** argv, const std::function<void(TForm1&)>& started) {
  QApplication app(argc, argv);
  SetApplicationIdentity();
  OpenCatalogue();
  try {
    TForm1 form;
    Form1 = &form;
    form.show();
    if (started) started(form);
    QApplication::exec();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Tesmora"), QString::fromLocal8Bit(e.what()));
  }
  return 0;
}

}  // namespace tesmora
