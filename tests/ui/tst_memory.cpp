// The plant's memory in the window: the lines, the history, the drift check
// and the options that steer them.
#include "historymodel.h"
#include "historywindow.h"
#include "lineswindow.h"
#include "comparewindow.h"
#include "windowrig.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace {

// Each test's history in a file of its own.
void freshHistory() {
  static int n = 0;
  SettingsStore().write(u"HistoryDatabase"_qs, kt::path(QStringLiteral("history-%1.sqlite").arg(++n)));
}

struct MemoryRig : WindowRig {
  MemoryRig() : WindowRig(2, false) {
    freshHistory();
    start();
  }
  HistoryDb &db() { return p.memory.db(); }
  qint64 keep(const QString &line, const QString &command, const QString &result, const QByteArray &params = {},
              const QByteArray &posi = {}) {
    return db().add({0, {}, line, {}, {}, command, result, {}, params, posi, {}, false});
  }
  HistoryWindow *history() {
    p.frmMain.mnuContHistory.click();
    return w.historyWindow();
  }
  LinesWindow *lines() {
    p.frmMain.mnuContLines.click();
    return w.linesWindow();
  }
  // The newest entries' commands and results, newest first.
  QStringList commands(int n) {
    QStringList list;
    for (const HistoryDb::Entry &e : db().entries({{}, {}, {}, {}, 0, n}))
      list << e.command + u' ' + e.result;
    return list;
  }
};

QPushButton *button(QWidget *window, int caption) {
  for (QPushButton *b : window->findChildren<QPushButton *>())
    if (b->text() == kt::msg(caption))
      return b;
  return nullptr;
}

// Types a line into the editor the click opens and presses OK: true when that
// was refused, the editor left open (and then cancelled).
bool refused(QPushButton *opens, const QStringList &typed) {
  bool open = false;
  QTimer::singleShot(0, opens, [&] {
    auto *editor = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    QVERIFY(editor && editor->objectName() == u"lineEditor"_qs);
    for (int i = 0; i < 3; ++i)
      editor->findChild<QLineEdit *>(QStringList{"name", "address", "note"}[i])->setText(typed.value(i));
    button(editor, 1403)->click();
    if ((open = editor->isVisible()))
      editor->reject();
  });
  opens->click();
  return open;
}

} // namespace

class tst_Memory : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void lineAddresses_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("told"); // 0: taken into the register
    QTest::newRow("port number") << "press" << "3" << 0;
    QTest::newRow("device path") << "press" << "/dev/ttyUSB0" << 0;
    QTest::newRow("rfc2217, IPv6") << "press" << "rfc2217://[fd00::7]:4001" << 0;
    QTest::newRow("no name") << "" << "3" << 5378;
    QTest::newRow("port 33") << "press" << "33" << 5379;
    QTest::newRow("relative path") << "press" << "ttyUSB0" << 5379;
    QTest::newRow("network line without port") << "press" << "tcp://10.0.0.7" << 5379;
  }
  // Add takes a line with a name and an address of a line; a refusal is told, the editor left open.
  void lineAddresses() {
    QFETCH(QString, address);
    QFETCH(int, told);
    MemoryRig r;
    LinesWindow *lines = r.lines();
    QCOMPARE(refused(button(lines, 5238), {kt::row<QString>("name"), address, u"by the door"_qs}), told != 0);
    QCOMPARE(r.dialogs.shown.value(0), told == 5379 ? kt::msg(told).arg(address) : told ? kt::msg(told) : QString());
    QCOMPARE(lines->table()->rowCount(), told ? 0 : 1);
  }

  // Use makes a line the one in use, named in the status bar and kept for the next
  // start; an edit follows it, Remove asks and drops it.
  void linesUseEditRemove() {
    MemoryRig r;
    r.db().addLine({u"lathe"_qs, u"/dev/ttyUSB4"_qs, {}});
    r.db().addLine({u"press"_qs, u"3"_qs, {}});
    LinesWindow *lines = r.lines();
    const auto onPress = [lines](int caption) {
      lines->table()->selectRow(1);
      return button(lines, caption);
    };
    const auto panel = [&r] { return r.p.frmMain.sbStatusBar.panelText(FrmMain::PortPanel); };
    onPress(5376)->click();
    QCOMPARE(r.p.m.PortNo, qint16(3));
    QCOMPARE(panel(), kt::msg(5380).arg(u"press"_qs, r.p.link.portLabel(3, false)));
    QCOMPARE(SettingsStore().text(u"Line"_qs), u"press"_qs);
    QVERIFY(lines->table()->item(1, 0)->font().bold() && !lines->table()->item(0, 0)->font().bold());
    QVERIFY(!refused(onPress(5374), {u"press 2"_qs, u"/dev/ttyUSB9"_qs, {}}));
    QVERIFY(r.p.memory.lineName == u"press 2"_qs && SettingsStore().text(u"Line"_qs) == u"press 2"_qs);
    QCOMPARE(r.p.serialPort.portMap().devicePath(3), u"/dev/ttyUSB9"_qs);
    onPress(5375)->click(); // answered No
    QCOMPARE(lines->table()->rowCount(), 2);
    r.dialogs.answers << Dialogs::Answer::Yes;
    onPress(5375)->click();
    QCOMPARE(r.dialogs.shown.last(), kt::msg(5377).arg(u"press 2"_qs));
    QCOMPARE(lines->table()->rowCount(), 1);
    QVERIFY(r.p.memory.lineName.isEmpty() && SettingsStore().text(u"Line"_qs).isEmpty());
    QCOMPARE(panel(), r.p.link.portLabel(3, false));
  }

  void lineAtStart_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("device"); // --device
    QTest::addColumn<QString>("used");
    QTest::newRow("registered") << "press" << "" << "press";
    QTest::newRow("removed since: quietly none") << "gone" << "" << "";
    QTest::newRow("--device wins") << "press" << "/dev/ttyUSB2" << "";
  }
  // At start the line chosen last is used again, unless gone or the run names its own port.
  void lineAtStart() {
    ProgramRig<> r(2, false);
    r.p.link.setDevice(&r.p.serialPort);
    freshHistory();
    r.p.memory.db().addLine({u"press"_qs, u"4"_qs, {}});
    SettingsStore().write(u"Line"_qs, kt::row<QString>("stored"));
    r.p.resumesLine = true;
    r.p.deviceOverride = kt::row<QString>("device");
    r.start();
    QTEST(r.p.memory.lineName, "used");
    QCOMPARE(r.p.m.PortNo, qint16(r.p.memory.lineName.isEmpty() ? 1 : 4));
    QVERIFY(r.dialogs.shown.isEmpty());
  }

  void historyList_data() {
    QTest::addColumn<QString>("line"); // empty: all lines
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("count");
    QTest::newRow("all lines") << "" << "" << "" << 120;
    QTest::newRow("the line's NG writes") << "press" << "params write" << "NG" << 8;
  }
  // The list holds the chosen line's entries, newest first, by command and result, a
  // page at a time: what the view shows, then the next page as it scrolls to the end.
  void historyList() {
    QFETCH(int, count);
    MemoryRig r;
    r.db().addLine({u"press"_qs, u"1"_qs, {}});
    QVERIFY(r.p.memory.chooseLine(u"press"_qs));
    for (int i = 1; i <= 120; ++i)
      r.keep(i % 2 ? u"press"_qs : u"lathe"_qs, i % 3 ? u"params write"_qs : u"check"_qs, i % 5 ? u"OK"_qs : u"NG"_qs);
    HistoryWindow *h = r.history();
    HistoryModel *m = h->model();
    m->pageSize = 50;
    for (const char *filter : {"line", "command", "result"}) {
      auto *box = h->findChild<QComboBox *>(filter);
      box->setCurrentIndex(box->findData(kt::row<QString>(filter)));
      Q_EMIT box->activated(box->currentIndex());
    }
    QVERIFY(QTest::qWaitForWindowExposed(h));
    QCOMPARE(m->rowCount(), qMin(count, 50));
    h->view()->scrollToBottom();
    QTRY_COMPARE(m->rowCount(), qMin(count, 100));
    m->fetchMore({});
    QVERIFY(m->rowCount() == count && !m->canFetchMore({}));
    for (int row = 1; row < m->rowCount(); ++row)
      QVERIFY(m->entry(row - 1).id > m->entry(row).id);
  }

  // A history that cannot be opened is said in the window, the list empty.
  void historyOutOfReach() {
    MemoryRig r;
    QVERIFY(r.db().open()); // the one in use until then
    kt::writeFile(kt::path("plain-file"), "x");
    SettingsStore().write(u"HistoryDatabase"_qs, kt::path("plain-file/history.sqlite"));
    HistoryWindow *h = r.history();
    QVERIFY(h->model()->rowCount() == 0 && h->findChild<QLabel *>("problem")->text().startsWith(
                                               kt::msg(5351).arg(r.db().shownAddress(), QString())));
  }

  void historyExport_data() {
    QTest::addColumn<QByteArray>("params");
    QTest::addColumn<QByteArray>("posi");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("written"); // null: refused
    QTest::newRow("a check's index data") << QByteArray("P") << QByteArray("X") << "a.ztd" << QByteArray("X");
    QTest::newRow("no parameters to save") << QByteArray() << QByteArray("X") << "a.pmt" << QByteArray();
  }
  // Export writes the set the file's kind names; the dialog offers the kinds the entry holds.
  void historyExport() {
    QFETCH(QByteArray, params);
    QFETCH(QByteArray, posi);
    QFETCH(QByteArray, written);
    MemoryRig r;
    const qint64 id = r.keep(r.p.memory.lineLabel(), u"check"_qs, u"OK"_qs, params, posi);
    HistoryWindow *h = r.history();
    h->view()->selectRow(0);
    const QString path = kt::path(QStringLiteral("export-%1-%2").arg(QTest::currentDataTag(), kt::row<QString>("file")));
    r.dialogs.files << path;
    button(h, 5386)->click();
    const QString filter = r.dialogs.fileDialogs.last().filter;
    QVERIFY(filter.contains(u"*.pmt"_qs) == !params.isEmpty() && filter.contains(u"*.ztd"_qs) == !posi.isEmpty());
    QCOMPARE(kt::readFile(path), written);
    QCOMPARE(r.dialogs.shown.value(0), written.isNull() ? kt::msg(5392).arg(id).arg(QFileInfo(path).fileName()) : QString());
  }

  // Compare, Approve and Restore on the history, and Check Line against the approved set.
  void historyActions() {
    MemoryRig r;
    r.p.frmMain.cmdParaRead.click();
    r.p.frmMain.txtPgAlarm.setText(u"150"_qs);
    r.dialogs.answers << Dialogs::Answer::Yes;
    r.p.frmMain.cmdParaWrite.click();
    QCOMPARE(r.commands(2), (QStringList{u"params write OK"_qs, u"params read OK"_qs}));
    HistoryWindow *h = r.history();
    h->view()->selectAll();
    button(h, 5252)->click();
    QVERIFY(r.w.compareWindow() && r.w.compareWindow()->isVisible() && r.p.compare.differences() == 1);
    QVERIFY(r.p.compare.report().titleA.startsWith(kt::msg(5390).arg(1).section(u'(', 0, 0)));
    r.w.compareWindow()->close();
    h->view()->selectRow(1); // the read
    button(h, 5387)->click();
    QVERIFY(r.db().entry(1)->approved);
    QCOMPARE(h->model()->data(h->model()->index(1, HistoryModel::Result)).toString(), kt::msg(5388).arg(u"OK"_qs));
    r.p.frmMain.mnuContCheck.click();
    QCOMPARE(r.commands(1), QStringList{u"check NG"_qs});
    h->view()->selectRow(2); // the read, below the check
    r.dialogs.answers << Dialogs::Answer::Yes; // the write's own question
    button(h, 5385)->click();
    QCOMPARE(r.commands(2), (QStringList{u"restore OK"_qs, u"params backup OK"_qs}));
    r.p.frmMain.mnuContCheck.click();
    QCOMPARE(r.commands(1), QStringList{u"check OK"_qs});
    QCOMPARE(h->model()->rowCount(), 6);
  }

  void options_data() {
    QTest::addColumn<bool>("safe");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain write") << false << "" << false;
    QTest::newRow("safe write, a file of its own") << true << "other.sqlite" << false;
    QTest::newRow("server, password-free") << false << "postgresql://kov@db.plant:5432/kov" << false;
    QTest::newRow("password in the address") << true << "postgresql://kov:secret@db.plant:5432/kov" << true;
    QTest::newRow("password as a parameter") << true << "postgresql://kov@db.plant/kov?password=secret" << true;
  }
  // The options keep the safe write and the history's place, never a password; a
  // write in the window then backs up first when safe.
  void options() {
    QFETCH(bool, safe);
    QFETCH(QString, database);
    QFETCH(bool, refused);
    MemoryRig r;
    QVERIFY(r.db().open());
    const QString before = SettingsStore().text(u"HistoryDatabase"_qs);
    if (database.endsWith(u".sqlite"_qs))
      database = kt::path(database);
    r.p.options.Form_Load();
    r.p.frmOption.form.setVisible(true);
    r.p.frmOption.chkSafeWrite.setChecked(safe);
    r.p.frmOption.txtHistoryDb.setText(database);
    r.p.options.cmdOK_Click();
    QCOMPARE(r.p.frmOption.form.isVisible(), refused);
    QCOMPARE(r.dialogs.shown.value(0), refused ? kt::msg(5397) : QString());
    QCOMPARE(SettingsStore().text(u"HistoryDatabase"_qs), refused ? before : database);
    r.p.frmOption.form.setVisible(false);
    if (refused || database.startsWith(u"postgresql"_qs))
      return;
    r.p.frmMain.mnuShowCtversion.click(); // known from then on, for the line's entries
    r.p.frmMain.cmdParaRead.click();
    r.dialogs.answers << Dialogs::Answer::Yes;
    r.p.frmMain.cmdParaWrite.click();
    QCOMPARE(r.commands(2), (QStringList{u"params write OK"_qs, safe ? u"params backup OK"_qs : u"params read OK"_qs}));
    QCOMPARE(r.db().entries({}).value(0).version, u"1.10"_qs);
    QVERIFY(QFileInfo::exists(database.isEmpty() ? HistoryDb::defaultFile() : database)); // kept where the options say
  }
};

KOV_TEST_MAIN(tst_Memory)
#include "tst_memory.moc"
