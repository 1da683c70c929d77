#include "app/qt/application.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

namespace {

// Qt's messages while the application object connects to the display: a
// failure there is fatal to Qt, which would print several lines and abort;
// the program says it in one line and ends with status 1 instead.
void StartupMessage(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type != QtFatalMsg) return;
  std::fprintf(stderr, "tesmora-gui: %s\n",
               Tr("画面に接続できないため、ウィンドウを開けません。"
                  "（DISPLAY か WAYLAND_DISPLAY を確かめてください）"));
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

std::string GuiUsageText() {
  // TRANSLATORS: tesmora-gui --help; keep every line within 80 columns.
  return Tr("使い方: tesmora-gui [Qt のオプション]\n"
            "        tesmora-gui --help | -h | --version\n"
            "\n"
            "円周率を計算するウィンドウを開きます。ファイルは現在のディレクトリに\n"
            "書きます。計算と桁数は tesmora(1)、ウィンドウは tesmora-gui(1) に\n"
            "あります。\n");
}

int AnswerCommandLine(int argc, const char* const* argv, std::FILE* out) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(GuiUsageText().c_str(), out);
      return std::fflush(out) == 0 && std::ferror(out) == 0 ? 0 : 1;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs("tesmora-gui " TESMORA_VERSION "\n", out);
      return std::fflush(out) == 0 && std::ferror(out) == 0 ? 0 : 1;
    }
  }
  return -1;
}

int RunApplication(int& argc, char** argv, const std::function<void(TForm1&)>& started) {
  OpenCatalogue();
  const QtMessageHandler previous = qInstallMessageHandler(StartupMessage);
  QApplication app(argc, argv);
  qInstallMessageHandler(previous);
  SetApplicationIdentity();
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
