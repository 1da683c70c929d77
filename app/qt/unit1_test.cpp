// The window on the offscreen platform: layout, the commands as a user
// starts them, the message boxes (caught before they would wait for a user)
// and the exit statuses of the program.
#include "app/qt/unit1.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QCheckBox>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QXmlStreamReader>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include "app/qt/application.h"
#include "app/records.h"
#include "app/views.h"
#include "host/test_language.h"

namespace tesmora {
namespace {

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  QWidget* parent;
};

// The form with its modal boxes caught: a box is recorded instead of shown.
class TestForm : public TForm1 {
 public:
  using TForm1::RunCommand;

  std::vector<SeenBox> boxes;
  QStringList errors;

 protected:
  void ExecMessageBox(QMessageBox& box) override {
    boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons(),
                     box.parentWidget()});
  }
  void ShowError(const QString& text) override { errors << text; }
};

// Closes every message box as soon as it shows, as a user pressing OK would.
void AnswerEveryBox(QObject* parent) {
  auto* timer = new QTimer(parent);
  QObject::connect(timer, &QTimer::timeout, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
        box->close();
      }
    }
  });
  timer->start(20);
}

// The form with real boxes: while one is up, the window system asks the
// window to close; the box is answered once the caption says the request
// was taken (or after two seconds, when it was dropped).
class CloseWhileBoxForm : public TForm1 {
 public:
  using TForm1::RunCommand;
  int shown = 0;

 protected:
  void ExecMessageBox(QMessageBox& box) override {
    ++shown;
    QPointer<QMessageBox> pointer(&box);
    QTimer::singleShot(0, this, [this] { QWindowSystemInterface::handleCloseEvent(windowHandle()); });
    auto* timer = new QTimer(this);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    QObject::connect(timer, &QTimer::timeout, [this, pointer, timer, deadline] {
      if (windowTitle() != QStringLiteral("Tesmora") || std::chrono::steady_clock::now() > deadline) {
        if (pointer) pointer->accept();
        timer->deleteLater();
      }
    });
    timer->start(10);
    TForm1::ExecMessageBox(box);
  }
};

// The X11 event of another client destroying window, as the platform hands
// it to the native event filters.
void DestroyFromOutside(WId window) {
  struct {
    std::uint8_t response_type = 17;  // DestroyNotify
    std::uint8_t pad = 0;
    std::uint16_t sequence = 1;
    std::uint32_t event;
    std::uint32_t window;
  } event;
  event.event = event.window = static_cast<std::uint32_t>(window);
  qintptr result = 0;
  QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event, &result);
}

QStringList MemoLines(const TForm1& form) {
  const QString text = form.Memo1->toPlainText();
  if (text.isEmpty()) return {};
  return text.split(QLatin1Char('\n'));
}

// Notes whether the output area was painted while it showed a given line.
class PaintWatcher : public QObject {
 public:
  PaintWatcher(TForm1* form, QString line) : form_(form), line_(std::move(line)) {}
  std::atomic<bool> painted{false};
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && form_->Memo1->toPlainText().contains(line_)) painted = true;
    return false;
  }

 private:
  TForm1* form_;
  QString line_;
};

}  // namespace

class Unit1Test : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    old_dir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_.path()));
    // Each test starts in a directory of its own, without data files.
    for (const char* name : {"kiroku.dat", "pi.dat", "pi.log", "pai.dat"}) QFile::remove(name);
  }
  void cleanup() { QDir::setCurrent(old_dir_); }

  void LayoutAsDesigned() {
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Tesmora — ") + QDir::currentPath());
    QCOMPARE(form.frameGeometry(), QRect(225, 120, 562, 617));
    QCOMPARE(form.Label1->geometry(), QRect(32, 8, 58, 12));
    QCOMPARE(form.ComboBox1->geometry(), QRect(24, 24, 97, 20));
    QCOMPARE(form.Memo1->geometry(), QRect(24, 64, 505, 505));
    QCOMPARE(form.Button1->geometry(), QRect(144, 16, 73, 33));
    QCOMPARE(form.Button4->geometry(), QRect(245, 16, 73, 33));
    QCOMPARE(form.Button3->geometry(), QRect(347, 16, 73, 33));
    QCOMPARE(form.Button2->geometry(), QRect(448, 16, 73, 33));
    // The progress row under the output area, inside the window.
    QCOMPARE(form.ProgressBar1->geometry(), QRect(24, 575, 237, 16));
    QCOMPARE(form.Label2->geometry(), QRect(269, 575, 260, 16));
    QVERIFY(form.rect().contains(form.ProgressBar1->geometry()));
    QVERIFY(form.rect().contains(form.Label2->geometry()));
    QCOMPARE(form.ProgressBar1->value(), 0);
    QCOMPARE(form.Label2->text(), QString());
    QCOMPARE(form.Label1->text(), QStringLiteral("求める桁数"));
    QCOMPARE(form.Button1->text(), QStringLiteral("計算"));
    QCOMPARE(form.Button4->text(), QStringLiteral("記録"));
    QCOMPARE(form.Button3->text(), QStringLiteral("説明"));
    QCOMPARE(form.Button2->text(), QStringLiteral("終了"));
    QVERIFY(form.Memo1->isReadOnly());
    QCOMPARE(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(form.ComboBox1->isEditable());
  }

  // The designed size is the smallest; beyond it the output area grows and
  // the controls stay where they are.
  void GrowsFromItsDesignedSizeOnly() {
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QSize designed = form.size();  // 562 x 617 with the frame
    QCOMPARE(form.frameGeometry().size(), QSize(562, 617));
    QCOMPARE(form.minimumSize(), designed);
    // How much larger the window is asked to be, and is made.
    const struct {
      QSize asked, grown;
    } cases[] = {
        {{-162, -317}, {0, 0}},
        {{-62, 283}, {0, 283}},
        {{300, 100}, {300, 100}},
        {{0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
      form.resize(designed + c.asked);
      QTRY_COMPARE(form.size(), designed + c.grown);
      QCOMPARE(form.Memo1->geometry(), QRect(QPoint(24, 64), QSize(505, 505) + c.grown));
      QCOMPARE(form.Button2->geometry(), QRect(448, 16, 73, 33));
      // The progress row follows the output area's bottom and right edges.
      QCOMPARE(form.ProgressBar1->geometry(),
               QRect(24, 575 + c.grown.height(), 237 + c.grown.width(), 16));
      QCOMPARE(form.Label2->geometry(), QRect(269 + c.grown.width(), 575 + c.grown.height(), 260, 16));
      QVERIFY(form.rect().contains(form.Label2->geometry()));
      QCOMPARE(form.ComboBox1->geometry(), QRect(24, 24, 97, 20));
    }
  }

  // Task bars and window switchers find the desktop entry and the icon.
  void NamesItsDesktopEntryAndIcon() {
    SetApplicationIdentity();
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("tesmora"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tesmora"));
    TestForm form;
    // Without an installed theme, the icon built into the program.
    QVERIFY(!form.windowIcon().pixmap(32, 32).isNull());
    QCOMPARE(form.windowIcon().pixmap(32, 32).toImage(),
             QIcon(QStringLiteral(":/tesmora/tesmora.svg")).pixmap(32, 32).toImage());
  }

  void StartsEmptyWithNothingSelected() {
    TestForm form;
    QCOMPARE(form.Memo1->toPlainText(), QString());
    QCOMPARE(form.ComboBox1->currentIndex(), -1);
    QCOMPARE(form.ComboBox1->currentText(), QString());
    QCOMPARE(form.SelectedChoice(), -1);
  }

  void SeventeenChoicesInOrder() {
    TestForm form;
    const QStringList items = {
        "\u3000１．６万桁",     "\u3000３．２万桁",     "\u3000６．５万桁",
        "\u3000\u3000１３万桁", "\u3000\u3000２６万桁", "\u3000\u3000５２万桁",
        "\u3000１０４万桁",     "\u3000２０９万桁",     "\u3000４１９万桁",
        "\u3000８３８万桁",     "１６７７万桁",         "３３５５万桁",
        "６７１０万桁",         "\u3000１．３億桁",   "\u3000２．６億桁",
        "\u3000５．３億桁",   "\u3000\u3000１０億桁"};
    QCOMPARE(form.ComboBox1->count(), 17);
    for (int i = 0; i < 17; ++i) QCOMPARE(form.ComboBox1->itemText(i), items[i]);
  }

  // The opened list shows every item at once, each row with room around its
  // text: nothing of a glyph is cut at the top or bottom, and the widest item
  // keeps clear of both sides.  The closed control keeps its designed size.
  void TheOpenedListGivesEveryItemRoom() {
    constexpr int kRowGap = 1;   // least blank pixel rows above and below the ink
    constexpr int kSideGap = 4;  // least blank pixel columns left and right of it
    for (const char* language : {"ja", "en"}) {
      ScopedLanguage texts(language);
      TestForm form;
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      form.ComboBox1->setCurrentIndex(6);  // one highlighted row, as after a choice
      form.ComboBox1->showPopup();
      QAbstractItemView* view = form.ComboBox1->view();
      QTRY_VERIFY(view->isVisible());
      QCOMPARE(form.ComboBox1->geometry(), QRect(24, 24, 97, 20));
      QVERIFY(view->window()->width() >= form.ComboBox1->width());
      const QImage image = view->viewport()->grab().toImage();
      QCOMPARE(image.size(), view->viewport()->size());  // one pixel a pixel
      int widest_ink = 0;
      for (int row = 0; row < form.ComboBox1->count(); ++row) {
        const QRect r = view->visualRect(view->model()->index(row, 0));
        const QString where = QStringLiteral("%1: row %2 \"%3\" at %4,%5 %6x%7")
                                  .arg(QString::fromLatin1(language))
                                  .arg(row)
                                  .arg(form.ComboBox1->itemText(row))
                                  .arg(r.x())
                                  .arg(r.y())
                                  .arg(r.width())
                                  .arg(r.height());
        // Every row lies wholly inside the list: none hidden, none cut.
        QVERIFY2(image.rect().contains(r), qPrintable(where));
        // The ink of the text: the pixels that differ from the background,
        // the most common colour of their line of pixels (a highlighted row is
        // shaded from top to bottom), inside the outline that the style draws
        // around a highlighted row.
        const QRect inner = r.adjusted(1, 1, -1, -1);
        QRect ink;
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
          QHash<QRgb, int> colours;
          for (int x = inner.left(); x <= inner.right(); ++x) ++colours[image.pixel(x, y)];
          QRgb background = image.pixel(inner.left(), y);
          for (auto c = colours.cbegin(); c != colours.cend(); ++c) {
            if (c.value() > colours.value(background)) background = c.key();
          }
          for (int x = inner.left(); x <= inner.right(); ++x) {
            if (image.pixel(x, y) != background) ink |= QRect(x, y, 1, 1);
          }
        }
        QVERIFY2(!ink.isEmpty(), qPrintable(where));
        const QString rows = QStringLiteral(", ink rows %1 to %2").arg(ink.top()).arg(ink.bottom());
        QVERIFY2(ink.top() - inner.top() >= kRowGap && inner.bottom() - ink.bottom() >= kRowGap,
                 qPrintable(where + rows));
        const QString columns =
            QStringLiteral(", ink columns %1 to %2").arg(ink.left()).arg(ink.right());
        QVERIFY2(ink.left() - inner.left() >= kSideGap && inner.right() - ink.right() >= kSideGap,
                 qPrintable(where + columns));
        widest_ink = std::max(widest_ink, ink.width());
      }
      // The items are not shrunk to fit: the widest is as wide as its text.
      const QFontMetrics metrics(view->font());
      QVERIFY(widest_ink >= metrics.horizontalAdvance(form.ComboBox1->itemText(10)) - 4);
      form.ComboBox1->hidePopup();
    }
  }

  void SelectedChoiceFollowsTheEditField() {
    TestForm form;
    form.ComboBox1->setCurrentIndex(6);
    QCOMPARE(form.SelectedChoice(), 6);
    form.ComboBox1->setCurrentIndex(12);
    QCOMPARE(form.SelectedChoice(), 12);
    // Typed text that is not the current item is no choice, even when it
    // names another item; typing the current item back restores it.
    form.ComboBox1->setEditText(QStringLiteral("１０００万桁"));
    QCOMPARE(form.SelectedChoice(), -1);
    form.ComboBox1->setEditText(form.ComboBox1->itemText(0));
    QCOMPARE(form.SelectedChoice(), -1);
    form.ComboBox1->setEditText(form.ComboBox1->itemText(12));
    QCOMPARE(form.SelectedChoice(), 12);
    // Typed text never becomes an item of its own.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ComboBox1->setEditText(QString());
    QTest::keyClicks(form.ComboBox1->lineEdit(), QStringLiteral("99"));
    QTest::keyClick(form.ComboBox1->lineEdit(), Qt::Key_Return);
    QCOMPARE(form.ComboBox1->count(), 17);
    QCOMPARE(form.SelectedChoice(), -1);
  }

  void TabOrderAsDesigned() {
    TestForm form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Memo1->setFocus();
    // The stress mode's check box follows the designed order.
    const std::vector<QWidget*> order = {form.ComboBox1, form.Button1,   form.Button2, form.Button3,
                                         form.Button4,   form.CheckBox1, form.Memo1};
    for (QWidget* expected : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focused = QApplication::focusWidget();
      QVERIFY2(focused == expected || expected->isAncestorOf(focused),
               qPrintable(expected->metaObject()->className()));
    }
  }

  // Return and Enter press the focused button, as Space does.
  void KeysPressTheFocusedButton() {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
      TestForm form;
      form.show();
      form.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&form));
      form.Button4->setFocus();
      QTest::keyClick(form.Button4, key);
      QCOMPARE(MemoLines(form).size(), kChoiceCount);  // the records view
      form.Button3->setFocus();
      QTest::keyClick(form.Button3, key);
      QCOMPARE(MemoLines(form).value(0), QStringLiteral("１．プログラムについて"));
    }
  }

  // In English (LANGUAGE=en, the catalogue found from the test's place in
  // the build tree as the window program finds it) the controls use a
  // fixed-pitch sans-serif font, where "1" and "l" differ; the Japanese
  // texts keep the Mincho font (FontsAndColumnsLineUp).
  void EnglishTextsUseALatinFont() {
    ScopedLanguage english("en");
    {
      TestForm form;
      QCOMPARE(form.Button3->text(), QStringLiteral("Explain"));
      for (QWidget* control : std::vector<QWidget*>{form.Memo1, form.ComboBox1, form.Button1}) {
        const QFontInfo info(control->font());
        QVERIFY2(!control->font().families().contains(QStringLiteral("ＭＳ 明朝")),
                 qPrintable(info.family()));
        QVERIFY2(!info.family().contains(QStringLiteral("Mincho")), qPrintable(info.family()));
        // Fixed pitch: the columns of the explanation and records line up.
        const QFontMetricsF metrics(control->font());
        QCOMPARE(metrics.horizontalAdvance(QLatin1Char('1')), metrics.horizontalAdvance(QLatin1Char('W')));
        QCOMPARE(metrics.horizontalAdvance(QLatin1Char('l')), metrics.horizontalAdvance(QLatin1Char(' ')));
      }
      QCOMPARE(form.Memo1->font().pixelSize(), 16);
    }
  }

  void FontsAndColumnsLineUp() {
    TestForm form;
    QCOMPARE(form.font().families().value(0), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(form.Label1->font().pixelSize(), 12);
    for (QWidget* control : std::vector<QWidget*>{form.ComboBox1, form.Button1, form.Button2,
                                                  form.Button3, form.Button4}) {
      QCOMPARE(control->font().families().value(0), QStringLiteral("ＭＳ 明朝"));
      QCOMPARE(control->font().pixelSize(), 12);
    }
    QCOMPARE(form.Memo1->font().families().value(0), QStringLiteral("ＭＳ 明朝"));
    QCOMPARE(form.Memo1->font().pixelSize(), 16);

    // The columns of the explanation and the records line up when every
    // full-width character takes exactly two half-width cells.
    const QFontMetricsF metrics(form.Memo1->font());
    const qreal cell = metrics.horizontalAdvance(QLatin1Char(' '));
    QVERIFY(cell > 0);
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    const QStringList lines = MemoLines(form);
    QCOMPARE(lines.size(), 35);
    for (int i = 12; i < 25; ++i) {
      QVERIFY2(qFuzzyCompare(metrics.horizontalAdvance(lines[i]), 34 * cell),
               qPrintable(QStringLiteral("line %1 is %2 wide, font %3")
                              .arg(i + 1)
                              .arg(metrics.horizontalAdvance(lines[i]))
                              .arg(QFontInfo(form.Memo1->font()).family())));
    }
    for (const char* label : kDigitLabels)
      QVERIFY(qFuzzyCompare(metrics.horizontalAdvance(QString::fromUtf8(label)), 11 * cell));
  }

  void ExplanationFillsTheOutputArea() {
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.AppendLine("an earlier line");
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    const QStringList lines = MemoLines(form);
    QCOMPARE(lines.size(), 35);
    QCOMPARE(form.Memo1->document()->blockCount(), 35);
    QCOMPARE(lines[0], QStringLiteral("１．プログラムについて"));
    QCOMPARE(lines[12], QStringLiteral("          1.6万桁              1秒"));
    QCOMPARE(lines[25], QString());
    QCOMPARE(lines[29], QStringLiteral("  責任を負いかねます。"));
    QCOMPARE(lines[31], QStringLiteral("６．この版について"));
    // More lines than the designed area holds: shown from the first one.
    QVERIFY(form.Memo1->verticalScrollBar()->maximum() > 0);
    QCOMPARE(form.Memo1->verticalScrollBar()->value(), 0);
    QVERIFY(form.boxes.empty());
    QVERIFY(form.errors.isEmpty());
    QVERIFY(!QFile::exists("kiroku.dat"));  // the explanation never touches the records
    QVERIFY(form.Button3->isEnabled());
  }

  void RecordsFillTheOutputArea() {
    {
      QFile file("kiroku.dat");
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("83\r\n");
      for (int i = 1; i < 12; ++i) file.write("-1\r\n");
      file.write("35999999\r\n");
    }
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.Button4, Qt::LeftButton);
    const QStringList lines = MemoLines(form);
    QCOMPARE(lines.size(), 17);
    QCOMPARE(form.Memo1->document()->blockCount(), 17);
    QCOMPARE(lines[0], QStringLiteral("    1.6万桁   0時間 01分 23秒"));
    QCOMPARE(lines[1], QStringLiteral("    3.2万桁  -- まだ未計算です。"));
    QCOMPARE(lines[12], QStringLiteral("   6710万桁9999時間 59分 59秒"));
    QVERIFY(form.boxes.empty());
  }

  void RecordsLeaveAMissingFileMissing() {
    TestForm form;
    QTest::mouseClick(form.Button4, Qt::LeftButton);
    const QStringList lines = MemoLines(form);
    QCOMPARE(lines.size(), 17);
    QCOMPARE(lines[0], QStringLiteral("    1.6万桁  -- まだ未計算です。"));
    QVERIFY(!QFile::exists("kiroku.dat"));
    QVERIFY(form.boxes.empty());
  }

  // 計算 with 負荷試験 checked runs stress: 計算 becomes 停止, the other
  // controls wait, and the chart window draws every finished run; 停止 ends
  // it after the run under way, and the chart then holds every run counted.
  void StressModeDrawsTheChartAsTheRunsCome() {
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.CheckBox1->text(), QStringLiteral("負荷試験"));
    QVERIFY(!form.CheckBox1->isChecked());
    QVERIFY(form.CheckBox1->geometry().bottom() < form.Memo1->geometry().top());
    QVERIFY(!form.Chart1->isVisible());
    form.ComboBox1->setCurrentIndex(0);
    form.CheckBox1->setChecked(true);
    const QString point = QStringLiteral("class=\"point\"");
    int most_points = 0;
    bool stop_answered = true, others_waited = true, chart_shown = true, pressed = false;
    QString label_seen;
    auto* timer = new QTimer(&form);
    QObject::connect(timer, &QTimer::timeout, [&] {
      if (form.Button1->text() != QStringLiteral("停止")) return;
      const int points = static_cast<int>(QString::fromStdString(form.chart_svg()).count(point));
      most_points = std::max(most_points, points);
      chart_shown = chart_shown && form.Chart1->isVisible();
      others_waited = others_waited && !form.ComboBox1->isEnabled() &&
                      !form.CheckBox1->isEnabled() && !form.Button4->isEnabled();
      if (points >= 3 && !pressed) {
        label_seen = form.Label2->text();
        stop_answered = form.Button1->isEnabled();
        pressed = true;
        QTest::mouseClick(form.Button1, Qt::LeftButton);
      }
    });
    timer->start(5);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    timer->stop();
    QVERIFY(pressed);
    // Beside the bar: the run under way (after three), the fastest and the latest time.
    const QRegularExpressionMatch standing =
        QRegularExpression(QStringLiteral("^(\\d+)回目  最速 \\d+\\.\\d{3}秒  前回 \\d+\\.\\d{3}秒$"))
            .match(label_seen);
    QVERIFY2(standing.hasMatch(), qPrintable(label_seen));
    QVERIFY(standing.captured(1).toInt() >= 3);
    QVERIFY(stop_answered);
    QVERIFY(others_waited);
    QVERIFY(chart_shown);
    QVERIFY(form.boxes.empty());
    QVERIFY(form.errors.isEmpty());
    QCOMPARE(form.Button1->text(), QStringLiteral("計算"));
    QVERIFY(form.Button1->isEnabled());
    QVERIFY(form.CheckBox1->isEnabled());

    // The lines: the header, one per run, the interruption and the summary.
    const QStringList lines = MemoLines(form);
    QVERIFY(lines.size() >= 6);
    QVERIFY(lines[0].startsWith(QStringLiteral("負荷試験：円周率16384桁の計算を繰り返します。")));
    const int runs = static_cast<int>(lines.filter(QRegularExpression(QStringLiteral("^ +\\d+回目 "))).size());
    QVERIFY(runs >= 3);
    QVERIFY(lines.contains(QStringLiteral("中断しました。")));
    QVERIFY(lines.last().startsWith(QStringLiteral("計算回数=%1 失敗=0 ").arg(runs)));

    // The chart: well-formed, one point per run, the marks, drawn by Qt SVG.
    const QByteArray svg = QByteArray::fromStdString(form.chart_svg());
    QXmlStreamReader xml(svg);
    int points = 0, fastest = 0, median = 0;
    QString view_box;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == QStringLiteral("svg")) view_box = xml.attributes().value("viewBox").toString();
      const QString kind = xml.attributes().value("class").toString();
      points += kind == QStringLiteral("point");
      fastest += kind == QStringLiteral("fastest");
      median += kind == QStringLiteral("median");
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(view_box, QStringLiteral("0 0 800 480"));
    QCOMPARE(points, runs);
    QVERIFY(most_points >= 3);
    QCOMPARE(fastest, 1);
    QCOMPARE(median, 1);
    QVERIFY(svg.contains("負荷試験 円周率16384桁"));
    QVERIFY(QSvgRenderer(svg).isValid());
    QVERIFY(form.Chart1->renderer()->isValid());
    QVERIFY(form.Chart1->isVisible());
    QCOMPARE(form.Chart1->windowTitle(), QStringLiteral("負荷試験のグラフ"));
    // Stress writes no file of the directory.
    QVERIFY(!QFile::exists("pi.dat"));
    QVERIFY(!QFile::exists("kiroku.dat"));
    // Closing the window closes the chart's too.
    QVERIFY(form.close());
    QVERIFY(!form.Chart1->isVisible());
  }

  void ComputeWithoutChoiceWarns() {
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(form.boxes.size(), size_t{1});
    const SeenBox& box = form.boxes[0];
    QCOMPARE(box.title, QStringLiteral("円周率"));
    QCOMPARE(box.text, QStringLiteral("桁数を設定してください。"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.parent, static_cast<QWidget*>(&form));
    QCOMPARE(MemoLines(form).size(), 35);  // the output area is left as it was
    QVERIFY(!QFile::exists("kiroku.dat"));
  }

  void ComputeSmallestChoice() {
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ComboBox1->setCurrentIndex(0);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(form.errors.isEmpty());
    QCOMPARE(form.boxes.size(), size_t{1});
    QCOMPARE(form.boxes[0].text, QStringLiteral("計算が終了しました。"));
    QCOMPARE(form.boxes[0].icon, QMessageBox::NoIcon);
    QCOMPARE(form.boxes[0].title, QStringLiteral("円周率"));

    const QStringList lines = MemoLines(form);
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines[0], QStringLiteral("円周率を16384桁まで計算します。7回のル－プとなります。"));
    QVERIFY2(QRegularExpression(QStringLiteral("^物理メモリ=\\d+MB 空きメモリ=\\d+MB 使用メモリ=8353kB$"))
                 .match(lines[1]).hasMatch(), qPrintable(lines[1]));
    QVERIFY2(QRegularExpression(QStringLiteral(
                 "^計算開始日時：[A-Z][a-z]{2} [A-Z][a-z]{2} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4} $"))
                 .match(lines[2]).hasMatch(), qPrintable(lines[2]));
    const QString elapsed = QStringLiteral("^   0時間 \\d\\d分 \\d\\d秒  ");
    QVERIFY2(QRegularExpression(elapsed + QStringLiteral("初期値の計算を終了しました。$"))
                 .match(lines[3]).hasMatch(), qPrintable(lines[3]));
    for (int k = 1; k <= 7; ++k) {
      QVERIFY2(QRegularExpression(elapsed + QStringLiteral(" %1回目のル－プを終了しました。$").arg(k))
                   .match(lines[3 + k]).hasMatch(), qPrintable(lines[3 + k]));
    }
    QVERIFY2(QRegularExpression(elapsed + QStringLiteral("計算結果をpi.datに出力しました。$"))
                 .match(lines[11]).hasMatch(), qPrintable(lines[11]));
    QVERIFY2(QRegularExpression(QStringLiteral(
                 "^   0時間 \\d\\d分 \\d\\d\\.\\d\\d\\d秒  計算結果は既知の値と一致しました。$"))
                 .match(lines[12]).hasMatch(), qPrintable(lines[12]));
    QCOMPARE(QFileInfo("pi.dat").size(), 18225);
    QVERIFY(!QFile::exists("pai.dat"));
  }

  // The bar under the output area follows a Compute run as it goes, without
  // holding up the window: it only moves forward, shows a value between the
  // ends while the run goes on, and is full with nothing left when the box
  // that ends the run shows.  The label never goes back to estimating once
  // it has shown a time left.
  void ProgressBarFollowsTheRun() {
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ComboBox1->setCurrentIndex(5);
    struct Sample {
      int value;
      QString label;
    };
    std::vector<Sample> samples;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
      samples.push_back({form.ProgressBar1->value(), form.Label2->text()});
    });
    sampler.start(5);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    sampler.stop();
    QCOMPARE(form.boxes.size(), size_t{1});
    QCOMPARE(form.boxes[0].text, QStringLiteral("計算が終了しました。"));
    QVERIFY(samples.size() > 2);
    bool between = false;
    bool left_shown = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (i > 0) QVERIFY(samples[i].value >= samples[i - 1].value);
      between = between || (samples[i].value > 0 && samples[i].value < form.ProgressBar1->maximum());
      const bool estimating = samples[i].label.contains(QStringLiteral("見積もり中…"));
      QVERIFY2(!(estimating && left_shown), qPrintable(samples[i].label));
      left_shown = left_shown || (!estimating && !samples[i].label.isEmpty());
    }
    QVERIFY(between);
    QCOMPARE(form.ProgressBar1->value(), form.ProgressBar1->maximum());
    QVERIFY2(QRegularExpression(QStringLiteral("^経過 0:00:\\d\\d  残り 0:00:00$"))
                 .match(form.Label2->text()).hasMatch(), qPrintable(form.Label2->text()));

    // A Compute that is refused before its start leaves the bar empty.
    form.boxes.clear();
    form.ComboBox1->setCurrentIndex(-1);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(form.boxes.size(), size_t{1});
    QCOMPARE(form.ProgressBar1->value(), 0);
    QCOMPARE(form.Label2->text(), QString());
  }

  // While a command runs, the window is repainted and shows each line as it
  // is appended; the controls wait until the command is over.
  void CommandKeepsTheWindowPainted() {
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    PaintWatcher watcher(&form, QStringLiteral("working"));
    form.Memo1->viewport()->installEventFilter(&watcher);
    bool painted = false;
    bool enabled_during = true;
    form.RunCommand([&] {
      form.AppendLine("working");
      // The command goes on only once the line has been painted.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!watcher.painted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      painted = watcher.painted;
      QMetaObject::invokeMethod(
          &form, [&] { enabled_during = form.Button1->isEnabled() || form.ComboBox1->isEnabled(); },
          Qt::BlockingQueuedConnection);
    });
    QVERIFY(painted);
    QVERIFY(!enabled_during);
    QVERIFY(form.Button1->isEnabled());
    QVERIFY(form.ComboBox1->isEnabled());
    QCOMPARE(MemoLines(form), QStringList{QStringLiteral("working")});
  }

  void CloseDuringACommandWaitsForItsEnd() {
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool visible_after_close = false;
    form.RunCommand([&] {
      QMetaObject::invokeMethod(
          &form, [&] {
            form.close();
            visible_after_close = form.isVisible();
          },
          Qt::BlockingQueuedConnection);
    });
    QVERIFY(visible_after_close);
    QVERIFY(!form.isVisible());
  }

  // A close request of the window system (queued as user input) during a
  // command: remembered, shown in the caption, carried out at the end.
  void CloseRequestDuringACommandIsCarriedOutAtItsEnd() {
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QString caption_during;
    form.RunCommand([&] {
      QMetaObject::invokeMethod(
          &form, [&] { QWindowSystemInterface::handleCloseEvent(form.windowHandle()); },
          Qt::BlockingQueuedConnection);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (std::chrono::steady_clock::now() < deadline) {
        QMetaObject::invokeMethod(
            &form, [&] { caption_during = form.windowTitle(); }, Qt::BlockingQueuedConnection);
        if (caption_during != Caption()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      form.ShowMessageBox("計算が終了しました。", BoxKind::kPlain);
    });
    QCOMPARE(caption_during, QString::fromUtf8(kClosingCaption));
    QCOMPARE(form.boxes.size(), size_t{1});
    QVERIFY(!form.isVisible());
  }

  // A close request while a box is up (the box that ends a run, the
  // records warning) is carried out once the box and the command are over.
  void CloseRequestWhileABoxIsUpIsCarriedOut() {
    for (const char* which : {"end of a run", "records warning"}) {
      CloseWhileBoxForm form;
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      if (std::strcmp(which, "end of a run") == 0) {
        form.RunCommand([&] { form.ShowMessageBox("計算が終了しました。", BoxKind::kPlain); });
      } else {
        QCOMPARE(mkfifo("kiroku.dat", 0666), 0);
        QTest::mouseClick(form.Button4, Qt::LeftButton);
        QFile::remove("kiroku.dat");
      }
      QCOMPARE(form.shown, 1);
      QVERIFY2(!form.isVisible(), which);
    }
  }

  void ARunInADirectoryHeldByAnotherRunIsRefused() {
    const int fd = open(".tesmora.lock", O_RDWR | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(flock(fd, LOCK_EX), 0);
    TestForm form;
    form.ComboBox1->setCurrentIndex(0);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    close(fd);
    QCOMPARE(form.boxes.size(), size_t{1});
    QCOMPARE(form.boxes[0].text, QStringLiteral("ディレクトリ「%1」では別の計算が実行中です。")
                                     .arg(QDir::currentPath()));
    QCOMPARE(form.boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(form.boxes[0].title, QStringLiteral("円周率"));
    QVERIFY(MemoLines(form).isEmpty());
    QCOMPARE(QDir(".").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{".tesmora.lock"});
    QFile::remove(".tesmora.lock");
  }

  // Records that cannot be read or saved are told in a warning box: the
  // window's user sees nothing of the standard error.
  void RecordsProblemsAreShownInBoxes() {
    QVERIFY(QDir().mkdir("kiroku.dat"));
    TestForm form;
    form.ComboBox1->setCurrentIndex(0);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // The bracketed reason starts a line of its own: never split by the box.
    const QString problem = QStringLiteral("kiroku.dat は通常のファイルではありません。\n（ディレクトリ）");
    QCOMPARE(form.boxes.size(), size_t{2});  // on loading and on saving; no success
    QCOMPARE(form.boxes[0].text, problem);
    QCOMPARE(form.boxes[1].text, problem);
    QCOMPARE(form.boxes[1].icon, QMessageBox::Warning);
    QCOMPARE(MemoLines(form).size(), 13);  // the run shows all its lines, the verdict last
    QVERIFY(QFileInfo("pi.dat").isFile());
    QDir().rmdir("kiroku.dat");

    QCOMPARE(mkfifo("kiroku.dat", 0666), 0);
    form.boxes.clear();
    QTest::mouseClick(form.Button4, Qt::LeftButton);
    QCOMPARE(form.boxes.size(), size_t{1});
    QCOMPARE(form.boxes[0].text,
             QStringLiteral("kiroku.dat は通常のファイルではありません。\n（名前付きパイプ）"));
    QCOMPARE(MemoLines(form).size(), 17);
    QFile::remove("kiroku.dat");
  }

  void ErrorsOfACommandAreShown() {
    TestForm form;
    form.RunCommand([] { throw std::runtime_error("disk on fire"); });
    QCOMPARE(form.errors, QStringList{QStringLiteral("disk on fire")});
    QVERIFY(form.Button1->isEnabled());
  }

  void ExitEndsWithStatusOne() {
    const QString flushed = dir_.filePath("flushed.txt");
    QProcess child;
    // Exit leaves the application object alive on purpose, so the leak check
    // of a sanitizer build would see the toolkit's memory and take over the
    // exit status.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan.isEmpty() ? "detect_leaks=0" : asan + ":detect_leaks=0");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--exit-child", flushed});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    QFile file(flushed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("buffered before exit\n"));
  }

  // The program as a user starts it, with nothing set but the locale: it
  // finds the catalogue beside itself (this test lies in the build tree where
  // the window program does), shows its captions in the locale's language and
  // gives the C library's reasons in that language, not as question marks.
  void TheWindowSpeaksTheLanguageOfTheLocale() {
    const struct {
      const char* settings[2];
      const char* output;
      bool needs_japanese_locale;
    } cases[] = {
        {{"LANG=C.UTF-8", "LANGUAGE=en"}, "Compute|Exit|Is a directory", false},
        {{"LC_ALL=C.UTF-8", "LANGUAGE=en_GB:en"}, "Compute|Exit|Is a directory", false},
        {{"LANG=C", "LANGUAGE=en"}, "計算|終了|Is a directory", false},
        {{"LANG=ja_JP.UTF-8", nullptr}, "計算|終了|ディレクトリです", true},
    };
    for (const auto& c : cases) {
      const QString name = QString::fromUtf8(c.settings[0]);
      if (c.needs_japanese_locale) {
        const locale_t japanese = newlocale(LC_ALL_MASK, "ja_JP.UTF-8", nullptr);
        if (japanese == nullptr) {
          qWarning("ja_JP.UTF-8 is not installed (tools/setup makes it): case %s left out",
                   c.settings[0]);
          continue;
        }
        freelocale(japanese);
      }
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LC_NUMERIC", "LANG",
                                   "LANGUAGE"}) {
        env.remove(QString::fromLatin1(variable));
      }
      for (const char* setting : c.settings) {
        if (setting == nullptr) continue;
        const QString text = QString::fromUtf8(setting);
        env.insert(text.section('=', 0, 0), text.section('=', 1));
      }
      QProcess child;
      child.setProcessEnvironment(env);
      child.start(QCoreApplication::applicationFilePath(), {"--language-child"});
      QVERIFY2(child.waitForFinished(60000), qPrintable(name));
      QCOMPARE(child.exitStatus(), QProcess::NormalExit);
      QCOMPARE(child.exitCode(), 0);
      QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
               QString::fromUtf8(c.output));
    }
  }

  void ClosingTheWindowEndsWithStatusZero() {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--close-child"});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
  }

  // The window system destroys the window during a run, or while the
  // window waits for a command: the program ends with status 0, after the
  // run and its box.
  void ADestroyedWindowEndsTheProgram() {
    for (const char* when : {"during-run", "idle"}) {
      QProcess child;
      child.setWorkingDirectory(dir_.path());
      child.start(QCoreApplication::applicationFilePath(), {"--destroyed-child", when});
      QVERIFY2(child.waitForFinished(60000), when);
      QCOMPARE(child.exitStatus(), QProcess::NormalExit);
      QCOMPARE(child.exitCode(), 0);
      if (std::strcmp(when, "during-run") == 0) QVERIFY(QFileInfo(dir_.filePath("pi.dat")).isFile());
    }
  }

 private:
  QTemporaryDir dir_;
  QString old_dir_;
};

}  // namespace tesmora

int main(int argc, char** argv) {
  using namespace tesmora;
  // The two child modes run the program's own entry point; the parent test
  // reads their exit statuses.
  if (argc == 3 && std::strcmp(argv[1], "--exit-child") == 0) {
    const char* path = argv[2];
    return RunApplication(argc, argv, [path](TForm1& form) {
      // Left in the stdio buffer: Exit must flush it.
      std::FILE* file = std::fopen(path, "w");
      if (file != nullptr) std::fputs("buffered before exit\n", file);
      QTimer::singleShot(0, &form, [&form] { QTest::mouseClick(form.Button2, Qt::LeftButton); });
    });
  }
  if (argc == 3 && std::strcmp(argv[1], "--destroyed-child") == 0) {
    const bool during_run = std::strcmp(argv[2], "during-run") == 0;
    return RunApplication(argc, argv, [during_run](TForm1& form) {
      AnswerEveryBox(&form);
      if (!during_run) {
        QTimer::singleShot(0, &form, [&form] { DestroyFromOutside(form.internalWinId()); });
        return;
      }
      form.ComboBox1->setCurrentIndex(0);
      QTimer::singleShot(0, &form, [&form] {
        // Fires inside the run, which handles events while it computes.
        QTimer::singleShot(0, &form, [&form] { DestroyFromOutside(form.internalWinId()); });
        QTest::mouseClick(form.Button1, Qt::LeftButton);
      });
    });
  }
  if (argc == 2 && std::strcmp(argv[1], "--language-child") == 0) {
    // Prints the captions of Compute and Exit and the reason of
    // EISDIR as the window program has them, then closes the window.
    return RunApplication(argc, argv, [](TForm1& form) {
      std::printf("%s|%s|%s\n", form.Button1->text().toUtf8().constData(),
                  form.Button2->text().toUtf8().constData(), std::strerror(EISDIR));
      std::fflush(stdout);
      QTimer::singleShot(0, &form, [&form] { form.close(); });
    });
  }
  if (argc == 2 && std::strcmp(argv[1], "--close-child") == 0) {
    return RunApplication(argc, argv, [](TForm1& form) {
      QTimer::singleShot(0, &form, [&form] { form.close(); });
    });
  }
  QApplication app(argc, argv);
  Unit1Test test;
  return QTest::qExec(&test, argc, argv);
}

#include "unit1_test.moc"
