// The main window against the simulated instrument: link state, table, detail panel, delete-all, export, archive.
#include "../archive/pgserver.h"
#include "archive.h"
#include "frame.h"
#include "groupencoder.h"
#include "historydialog.h"
#include "instrument.h"
#include "instrumentlink.h"
#include "linechart.h"
#include "mainwindow.h"
#include "resourcesinit.h"
#include "tagdialog.h"
#include "viewstate.h"

#include <QtCharts>
#include <QtTest>
#include <QtWidgets>

namespace {

constexpr int ScanMs = 300; // longer than the 100 ms of silence that completes an answer
constexpr int WaitMs = 10000;

GroupRecord group(quint16 value, quint8 scale, quint16 first, quint16 second = 0, quint16 third = 0)
{
    // month, minute, day, hour, table set, HL, device, scale, direction, impact count, impacts, material
    return {3, 0, 14, 9, 0, value, DeviceD, scale, 0, quint8(second ? 3 : 1), {first, second, third}, 0};
}

// D on steel: HL 700 is HRC 48.04, 950 above the HRC range, 500 is 719.6 MPa; the smallest impact last.
QList<GroupRecord> knownGroups()
{
    return {group(700, ScaleHRC, 515, 520, 500), group(950, ScaleHRC, 950, 960, 940), group(600, ScaleNone, 600),
            group(500, ScaleSTR, 500)};
}

template<typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no widget %s", name);
    return c;
}

QString text(QWidget *w, const char *name)
{
    return child<QLabel>(w, name)->text();
}

// Acts on the next modal dialog of type T as soon as it shows.
template<typename T> void answerDialog(std::function<void(T *)> answer)
{
    QTimer::singleShot(0, [answer] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()))
            answer(dialog);
        else
            answerDialog<T>(answer);
    });
}

struct Bench
{
    Instrument instrument;
    MainWindow window;
    QStatusBar *status = child<QStatusBar>(&window, "statusBar");
    QTableView *table = child<QTableView>(&window, "tableView");
    LineChart *chart = child<LineChart>(&window, "widget_lineChart");
    QSignalSpy messages{status, &QStatusBar::messageChanged};
    QSignalSpy refills{table->model(), &QAbstractItemModel::modelReset};
    QSignalSpy opened{&window, &MainWindow::archiveOpened};

    Bench()
    {
        instrument.setGroups(knownGroups());
        instrument.setPacing(false);
    }
    // Connects and waits for the first download and, unless asked not to, the archive's answer for it.
    bool connect(bool answered = true)
    {
        if (!instrument.open())
            return false;
        window.setExtraPortNames({instrument.slavePath()});
        window.link()->setSystemPortsEnabled(false); // the simulator's terminal alone, none of the host's ports
        window.link()->start(ScanMs);
        window.show();
        return QTest::qWaitForWindowExposed(&window) && waitForDownload(1, answered);
    }
    bool waitForDownload(int downloads, bool answered = true)
    {
        // Every download refills the model from scratch; the archive answers on its own thread.
        return QTest::qWaitFor(
            [&] { return refills.count() >= downloads && (!answered || !window.shownData().archiving); }, WaitMs);
    }
    QString cell(int row, int column) const { return table->model()->index(row, column).data().toString(); }
    QPushButton *button(const char *name) { return child<QPushButton>(&window, name); }
    // Clicks "删除所有", answers with Yes or with the Enter key, and returns the question.
    QString askDeleteAll(bool yes)
    {
        QString question;
        answerDialog<QMessageBox>([&question, yes](QMessageBox *box) {
            question = box->text();
            if (yes)
                box->button(QMessageBox::Yes)->click();
            else
                QTest::keyClick(box, Qt::Key_Return);
        });
        button("pushButton_removeAll")->click();
        return question;
    }
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true); // no window of these tests keeps anything in the user's archive
        initResources();
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    void deleteRule_data()
    {
        // "origin connection archived(w: waiting) attempt" shown, and the refusal's start (empty: allowed).
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refusal");
        const auto row = [](const char *name, const char *shown, const char *refusal) {
            QTest::newRow(name) << QString(shown) << QString::fromUtf8(refusal);
        };
        row("this connection's download, archived", "1 2 1 up", "");
        row("not archived", "1 2 0 up", "获取的数据未存档");
        row("the archive has not answered yet", "1 2 w up", "正在存档");
        row("latest attempt failed", "1 2 1 failed", "最近一次获取失败");
        row("download under way", "1 2 1 pending", "正在获取数据");
        row("an earlier connection's download", "1 1 1 up", "本次连接尚未获取数据");
        row("archived download opened", "2 0 1 up", "表中是存档数据");
        row("nothing shown", "0 0 0 up", "本次连接尚未获取数据");
        row("deleted since", "1 2 1 deleted", "仪器上的数据已删除");
        row("link down", "1 2 1 down", "未连接仪器");
    }

    void deleteRule()
    {
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        const QStringList f = shown.split(' ');
        ShownData data;
        data.origin = ShownData::Origin(f[0].toInt()), data.connection = f[1].toInt(), data.archived = f[2] == "1";
        data.archiving = f[2] == "w";
        const AttemptState state{f[3] != "down", 2, f[3] == "pending", f[3] == "failed", f[3] == "deleted"};
        const QString given = deleteAllRefusal(data, state);
        QVERIFY2(refusal.isEmpty() ? given.isEmpty() : given.startsWith(refusal), qPrintable(given));
    }

    void fitToScreen_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        // The form's 1155 x 767 and minimum 1100 x 700, a frame of 4 px with a 32 px title bar.
        QTest::newRow("full HD: as designed") << QSize(1920, 1040) << QSize(1155, 767) << QSize(1100, 700);
        QTest::newRow("1366 x 768 less a panel: lower") << QSize(1366, 740) << QSize(1155, 704) << QSize(1100, 700);
        QTest::newRow("1024 x 600: the minimum gives way") << QSize(1024, 600) << QSize(1016, 564) << QSize(1016, 564);
    }

    void fitToScreen()
    {
        QFETCH(QSize, available);
        const FittedSize fitted = ::fitToScreen({1155, 767}, {1100, 700}, available, QMargins(4, 32, 4, 4));
        QTEST(fitted.size, "size");
        QTEST(fitted.minimum, "minimum");
    }

    void linkUpAndDown()
    {
        Bench b;
        QCOMPARE(b.button("pushButton_gain")->isEnabled() + b.button("pushButton_removeAll")->isEnabled(), 0);
        // Export and print with nothing downloaded only say so.
        for (const char *name : {"pushButton_print", "pushButton_exportExcel"}) {
            b.button(name)->click();
            QCOMPARE(b.status->currentMessage(), QStringLiteral("暂无数据"));
            QVERIFY(!QApplication::activeModalWidget());
        }
        // Below a plain file no archive can be made; the window says so, has no history and works all the same.
        QFile blocker(m_dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        b.window.setArchiveLocation(blocker.fileName() + "/archive.sqlite");
        b.window.show();
        QTRY_COMPARE_WITH_TIMEOUT(b.opened.count(), 1, WaitMs);
        QCOMPARE(b.window.archiveOpenResult().outcome, ArchiveOpenResult::Failed);
        QVERIFY(b.status->currentMessage().startsWith(QStringLiteral("存档失败: ")));
        b.button("pushButton_history")->click();
        QVERIFY(!b.window.findChild<HistoryDialog *>());
        QVERIFY(!b.button("pushButton_tags")->isEnabled());

        // The failure stays after the link comes up; the unkept download is marked and may not be deleted.
        QVERIFY(b.connect());
        QCOMPARE(text(&b.window, "label_linkState"), QStringLiteral("已连接 ") + b.instrument.slavePath());
        QVERIFY(b.status->currentMessage().startsWith(QStringLiteral("存档失败: ")));
        QCOMPARE(b.instrument.commandCount(CmdGetData), 1);
        QVERIFY(b.button("pushButton_gain")->isEnabled() && !b.button("pushButton_removeAll")->isEnabled());
        QCOMPARE(b.button("pushButton_removeAll")->toolTip(), QStringLiteral("获取的数据未存档：删除会使其丢失"));
        QVERIFY(!child<QLabel>(&b.window, "label_notArchived")->isHidden());
        // One row per group in instrument order; the row shown: detailPanel().
        QCOMPARE(b.table->model()->rowCount(), 4);

        // A lost link disables the instrument's commands and keeps the table.
        b.instrument.dropLine();
        QTRY_COMPARE_WITH_TIMEOUT(b.button("pushButton_gain")->isEnabled(), false, WaitMs);
        QCOMPARE(b.table->model()->rowCount(), 4);
    }

    void detailPanel_data()
    {
        QTest::addColumn<int>("row"); // reached with the Down key from the first row
        // Cell, type cell, a panel label, its text and status tip, then number, min, max, mean, standard deviation
        // and range over the HL impacts.
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("HRC in range: the cell reads as the label, the mean 511.67 rounded, sd sqrt(216.67/2)")
            << 0 << QStringList{"48", "HRC", "label_HRC", "48", "", "3", "500", "520", "512", "10.4", "20"};
        QTest::newRow("HRC above range: HI in the cell too; sd sqrt(200/2)")
            << 1 << QStringList{"HI", "HRC", "label_HRC", "HI", "测值过大", "3", "940", "960", "950", "10.0", "20"};
        QTest::newRow("measurement type 6: no value, no name, no deviation of one impact")
            << 2 << QStringList{"---", "", "label_HL", "600", "", "1", "600", "600", "600", "---", "0"};
        QTest::newRow("strength: its value in the cell, the HL it came from")
            << 3 << QStringList{"720", "STR", "label_HL", "500", "", "1", "500", "500", "500", "---", "0"};
    }

    void detailPanel()
    {
        QFETCH(int, row);
        QFETCH(QStringList, shown);
        Bench b;
        QVERIFY(b.connect());
        for (int i = 0; i < row; ++i)
            QTest::keyClick(b.table, Qt::Key_Down);

        const QByteArray label = shown.at(2).toLatin1();
        QStringList panel;
        panel << b.cell(row, 0) << b.cell(row, 1) << shown.at(2) << text(&b.window, label)
              << child<QLabel>(&b.window, label)->statusTip();
        for (const char *name : {"label_number", "label_min", "label_max", "label_mean", "label_sd", "label_range"})
            panel << text(&b.window, name);
        QCOMPARE(panel << b.cell(row, 9), shown << (row == 3 ? "碳钢" : "钢和铸钢")); // strength: its own materials
        // The chart: the same impacts, in HL whatever the scale (strength row), titled with the group's number.
        QCOMPARE(b.chart->series()->count(), shown.at(5).toInt());
        QCOMPARE(b.chart->series()->at(b.chart->series()->count() - 1).y(), shown.at(6).toDouble()); // the smallest
        QCOMPARE(b.chart->chart()->title(), QString::number(row + 1));
    }

    void commands()
    {
        Bench b;
        b.window.setArchiveLocation(m_dir.filePath(QStringLiteral("commands.sqlite")));
        QVERIFY(b.connect());
        // The file name (empty: the dialog is cancelled) and the start of the status text.
        const QList<QStringList> cases = {
            {QString(), QString()}, {"groups.xlsx", "保存成功"}, {"missing/groups.xlsx", "保存失败"}};
        for (const QStringList &c : cases) {
            b.status->clearMessage();
            const QString path = c.at(0).isEmpty() ? QString() : QDir::current().absoluteFilePath(c.at(0));
            answerDialog<QFileDialog>([path](QFileDialog *dialog) {
                if (path.isEmpty())
                    return dialog->reject();
                dialog->selectFile(path);
                QMetaObject::invokeMethod(dialog, "accept");
            });
            b.button("pushButton_exportExcel")->click();
            const QString message = b.status->currentMessage();
            QVERIFY2(message.startsWith(c.at(1)) && message.isEmpty() == c.at(1).isEmpty(),
                     qPrintable(c.at(0) + ": " + message));
            QCOMPARE(QFile::exists(path), c.at(1) == QStringLiteral("保存成功"));
        }

        // Print opens a dialog, which goes away when closed.
        b.button("pushButton_print")->click();
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->close();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), WaitMs);

        // Enter answers No; the question names the download at stake, its groups and time.
        const QString time = b.window.shownData().receivedUtc.toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
        QCOMPARE(b.askDeleteAll(false),
                 "这将删除仪器上所有的数据（" + time + " 获取并已存档的 4 组数据），请问是否继续？");
        // Whatever Enter had sent would arrive before the answer to this re-acquire.
        b.button("pushButton_gain")->click();
        QVERIFY(b.waitForDownload(2));
        QCOMPARE(b.instrument.commandCount(CmdDeleteAll), 0);

        b.askDeleteAll(true);
        QTRY_COMPARE_WITH_TIMEOUT(b.status->currentMessage(), QStringLiteral("数据删除完成"), WaitMs);
        QCOMPARE(b.instrument.commandCount(CmdDeleteAll), 1);
        QCOMPARE(b.table->model()->rowCount(), 4);
        // What the instrument holds now has not been seen: no second delete before a download.
        QVERIFY(!b.button("pushButton_removeAll")->isEnabled());

        // The next download brings nothing: nothing of the old groups stays on screen.
        b.button("pushButton_gain")->click();
        QVERIFY(b.waitForDownload(3));
        QCOMPARE(b.table->model()->rowCount(), 0);
        for (const char *name : {"label_HL", "label_HRC", "label_number", "label_mean"})
            QVERIFY2(text(&b.window, name).isEmpty(), name);
        QVERIFY(b.chart->series()->count() == 0 && b.chart->chart()->title().isEmpty());
        QCOMPARE(b.status->currentMessage(), QStringLiteral("仪器中没有数据"));

        // A failed download keeps the older data, says so, forbids deleting; the link going down keeps the failure.
        b.button("pushButton_gain")->click();
        QVERIFY(!b.button("pushButton_removeAll")->isEnabled());
        emit b.window.link()->downloadFailed(QStringLiteral("bad checksum"));
        const QString shownTime = b.window.shownData().receivedUtc.toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
        QCOMPARE(text(&b.window, "label_shownData"), "获取失败，显示的是 " + shownTime + " 的数据");
        QCOMPARE(b.button("pushButton_removeAll")->toolTip(),
                 QStringLiteral("最近一次获取失败：仪器上的数据未被读取，不能删除"));
        b.instrument.dropLine();
        QTRY_VERIFY_WITH_TIMEOUT(!b.button("pushButton_gain")->isEnabled(), WaitMs);
        QCOMPARE(b.status->currentMessage(), QStringLiteral("数据校验失败"));
    }

    // A frozen server: the event loop turns, the download shows "未存档" with why, and the next one is archived.
    void frozenArchive()
    {
        QTemporaryDir serverDir;
        PgServer server(serverDir.path()); // thawed and stopped when this returns, also after a failed check
        QString error;
        QVERIFY2(server.init(&error), qPrintable(error));
        const QString location = server.createDatabase("window");
        Bench b;
        b.window.setArchiveLocation(location);
        b.window.show();
        QTRY_COMPARE_WITH_TIMEOUT(b.opened.count(), 1, WaitMs);
        QVERIFY(server.waitForIdleClients("window", 2, WaitMs)); // the window's reads, and its writer
        QVERIFY(server.setFrozen(true));
        QElapsedTimer sinceTick;
        qint64 longestPause = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { longestPause = qMax(longestPause, sinceTick.restart()); });
        sinceTick.start();
        tick.start(20);

        QVERIFY(b.connect(false));
        QVERIFY(b.window.shownData().archiving);
        QLabel *notArchived = child<QLabel>(&b.window, "label_notArchived");
        QVERIFY(notArchived->isHidden() && !b.button("pushButton_removeAll")->isEnabled());
        QCOMPARE(b.button("pushButton_removeAll")->toolTip(), QStringLiteral("正在存档：存档完成之后才能删除"));
        QCOMPARE(b.button("pushButton_tags")->toolTip(), QStringLiteral("存档完成之后才能加标签"));
        QTRY_VERIFY_WITH_TIMEOUT(!notArchived->isHidden(), 20000);
        QVERIFY2(longestPause < 1000, qPrintable(QString::number(longestPause)));
        // The watchdog cut the store, or a reconnect before it timed out: either way within the bound, and said.
        const QString reason = notArchived->toolTip();
        QVERIFY2(reason.contains("did not answer") || reason.contains("timeout expired"), qPrintable(reason));
        QVERIFY(b.status->currentMessage().startsWith(QStringLiteral("存档失败: ")));

        QVERIFY(server.setFrozen(false));
        b.button("pushButton_gain")->click();
        QVERIFY(b.waitForDownload(2));
        QVERIFY(b.window.shownData().archived && notArchived->isHidden());
        QVERIFY(b.button("pushButton_removeAll")->isEnabled());
    }

    void archive()
    {
        const QString path = m_dir.filePath(QStringLiteral("archive.sqlite"));
        Archive archive;
        QString port;
        {
            // The archive waits for the window's first frame; a download is kept as received, with its port.
            Bench b;
            b.window.setArchiveLocation(path);
            QCoreApplication::processEvents();
            QVERIFY(b.opened.isEmpty() && !QFile::exists(path));
            QVERIFY(b.connect());
            QCOMPARE(b.window.archiveOpenResult().outcome, ArchiveOpenResult::Created);
            DownloadInfo info;
            QByteArray payload;
            QVERIFY(archive.open(path).ok() && archive.latestDownload(&info, nullptr) &&
                    archive.payload(info.id, &payload, nullptr));
            QCOMPARE(info.port, b.instrument.slavePath());
            port = info.port;
            QCOMPARE(payload, encodeGroups(knownGroups()));
        }
        // An older download of two groups, from another port, and an empty one before it.
        const QDateTime older(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC);
        QVERIFY(archive.storeDownload(makeDownload(encodeGroups(knownGroups().mid(2)), QStringLiteral("COM3"), older))
                    .ok());
        QVERIFY(archive.storeDownload(makeDownload(encodeGroups({}), QStringLiteral("COM4"), older.addDays(-9))).ok());

        // A new window (a restart) shows the latest download before any instrument answers, marked as archived.
        Bench b;
        b.window.setArchiveLocation(path);
        b.window.show();
        QTRY_COMPARE_WITH_TIMEOUT(b.opened.count(), 1, WaitMs);
        QCOMPARE(b.window.archiveOpenResult().outcome, ArchiveOpenResult::Opened);
        QLabel *mark = child<QLabel>(&b.window, "label_shownData");
        QVERIFY(!mark->isHidden() && mark->text().startsWith(QStringLiteral("存档数据 ")));
        QVERIFY(!b.button("pushButton_removeAll")->isEnabled());
        QCOMPARE(text(&b.window, "label_HRC"), QStringLiteral("48")); // the first group of the latest download
        QCOMPARE(b.window.link()->lastPort(), port);                  // probed early: the archive names it

        // The history, in the archive named, lists all three, newest first, the empty one marked.
        b.button("pushButton_history")->click();
        auto *dialog = b.window.findChild<HistoryDialog *>();
        QVERIFY(dialog);
        QCOMPARE(text(dialog, "label_location"), QStringLiteral("存档：") + path);
        QCOMPARE(HistoryDialog::shownLocation("postgresql://leeb:secret@lab:5432/hardness"),
                 QStringLiteral("postgresql://leeb@lab:5432/hardness"));
        QTableView *list = child<QTableView>(dialog, "tableView_history");
        const auto cell = [list](int row, int column) { return list->model()->index(row, column).data().toString(); };
        QCOMPARE(list->model()->rowCount(), 3);
        QCOMPARE(cell(1, HistoryModel::PortColumn), QStringLiteral("COM3"));
        QCOMPARE(QStringList({cell(1, HistoryModel::GroupsColumn), cell(2, HistoryModel::GroupsColumn)}),
                 QStringList({"2", "0（无数据组）"}));
        const QString olderText = older.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        QCOMPARE(cell(1, HistoryModel::DateColumn), olderText + ":00");
        // A text: the downloads with a group of it, and how many of theirs.
        QTest::keyClicks(child<QLineEdit>(dialog, "lineEdit_text"), "hrc"); // searched once the typing pauses
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QCOMPARE(cell(0, HistoryModel::GroupsColumn), QStringLiteral("2/4"));
        child<QLineEdit>(dialog, "lineEdit_text")->clear();
        // A date typed over "no limit" leaves out the newest.
        auto *to = child<QDateEdit>(dialog, "dateEdit_to");
        QTest::keyClicks(to, older.toLocalTime().date().toString(Qt::ISODate));
        QCOMPARE(to->date(), older.toLocalTime().date());
        QCOMPARE(list->model()->rowCount(), 2);
        list->setCurrentIndex(list->model()->index(0, 0));
        child<QPushButton>(dialog, "pushButton_open")->click();
        QCOMPARE(b.table->model()->rowCount(), 2);
        QCOMPARE(mark->text(), QStringLiteral("存档数据 ") + olderText + ":00");
        // The language switch keeps the view: the archived download and the current row.
        QTest::keyClick(b.table, Qt::Key_Down);
        b.button("pushButton_language")->click();
        QTRY_COMPARE_WITH_TIMEOUT(mark->text(), "Archived download of " + olderText + ":00", WaitMs);
        QCOMPARE(b.table->currentIndex().row(), 1);
        QCOMPARE(b.table->model()->rowCount(), 2);
        QCOMPARE(b.table->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Verdict"));
        // An archive without checks: no group is verified, in the panel as in the table.
        QCOMPARE(QStringList({b.cell(1, 3), text(&b.window, "label_verified")}),
                 QStringList({"not verified", "not verified"}));
        b.button("pushButton_language")->click();
        QTRY_COMPARE_WITH_TIMEOUT(mark->text(), QStringLiteral("存档数据 ") + olderText + ":00", WaitMs);

        // A new download from the instrument replaces it and takes the mark away.
        b.refills.clear();
        QVERIFY(b.connect());
        QCOMPARE(b.table->model()->rowCount(), 4);
        QVERIFY(mark->text().endsWith(QStringLiteral(" 从 ") + b.instrument.slavePath() + QStringLiteral(" 获取")));
        QVERIFY(b.button("pushButton_removeAll")->isEnabled());

        // A download before the first frame is kept, and the archive's latest does not replace it (icon: frame done).
        {
            Bench early;
            early.window.setArchiveLocation(path);
            emit early.window.link()->downloadReceived(makeDownload(encodeGroups(knownGroups()), "COM9"));
            QCOMPARE(early.opened.count(), 1);
            early.window.show();
            QTRY_VERIFY_WITH_TIMEOUT(!early.window.windowIcon().isNull(), WaitMs);
            QCOMPARE(early.opened.count(), 1);
            QVERIFY(!child<QLabel>(&early.window, "label_shownData")->text().startsWith(QStringLiteral("存档数据")));
            QCOMPARE(early.table->model()->rowCount(), 4);
        }
    }

    // Rows of an archived download tagged at once, a limit set on their part: the table, the panel, the selection's
    // statistics and the archive agree.
    void tagging()
    {
        const QString path = m_dir.filePath(QStringLiteral("tags.sqlite"));
        Archive archive;
        QVERIFY(archive.open(path).ok());
        const Download download = makeDownload(encodeGroups(knownGroups()), "COM3");
        const StoreResult stored = archive.storeDownload(download);
        // A 760 HL block for D, checked on the groups' day before them: 759 761 760 762 758, range 4, passes.
        const QDate day = download.groups.at(0).measured.date();
        ReferenceBlock block;
        block.serial = "V-760", block.device = DeviceD, block.nominalHl = 760;
        QVERIFY(archive.addBlock(&block, nullptr));
        VerificationCheck check{0, block.id, QDateTime(day, QTime(7, 30)), "Li", {759, 761, 760, 762, 758}};
        QVERIFY(archive.addCheck(&check, nullptr));
        GroupTags h1, h2;
        h1.heat = "H1", h2.heat = "H2";
        QVERIFY(stored.ok() && archive.setGroupTags(stored.downloadId, {0}, h1, TagWrite::All, nullptr) &&
                archive.setGroupTags(stored.downloadId, {1}, h2, TagWrite::All, nullptr));

        Bench b;
        b.window.setArchiveLocation(path);
        b.window.show();
        QTRY_COMPARE_WITH_TIMEOUT(b.opened.count(), 1, WaitMs);
        QCOMPARE(b.window.shownData().downloadId, stored.downloadId);
        b.table->selectionModel()->select(QItemSelection(b.table->model()->index(0, 0), b.table->model()->index(2, 0)),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(b.window.selectedGroupIndexes(), QList<int>({0, 1, 2}));
        b.button("pushButton_tags")->click();
        auto *dialog = b.window.findChild<TagDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        const auto field = [dialog](int i) {
            return child<QComboBox>(dialog, qPrintable(QString("tagField%1").arg(i)));
        };
        QCOMPARE(field(TagDialog::Heat)->currentText(), QString()); // H1, H2 and none
        QCOMPARE(field(TagDialog::Heat)->lineEdit()->placeholderText(), QStringLiteral("（多个值）"));
        QVERIFY(field(TagDialog::Heat)->findText("H2") >= 0); // offered, as used before
        field(TagDialog::Part)->setEditText("P-7");
        field(TagDialog::Operator)->setEditText("Li");
        auto *low = child<QLineEdit>(dialog, "limitLow");
        auto *high = child<QLineEdit>(dialog, "limitHigh");
        // Refused in the dialog; nothing is kept.
        for (const QStringList &bad :
             {QStringList{"900", "650", "下限 900 大于上限 650"}, QStringList{"6a", "", "下限不是整数：6a"}}) {
            low->setText(bad.at(0));
            high->setText(bad.at(1));
            dialog->accept();
            QVERIFY(dialog->isVisible());
            QCOMPARE(text(dialog, "refusal"), bad.at(2));
        }
        QList<ArchivedGroup> kept;
        QHash<QString, PartLimit> limits;
        QVERIFY(archive.loadArchivedGroups(stored.downloadId, &kept, nullptr) && archive.partLimits(&limits, nullptr));
        QVERIFY(kept.at(0).tags.part.isEmpty() && limits.isEmpty());
        // HL 650 to 900: the groups' HL values 700, 950 and 600 pass, are high and low.
        auto *scale = child<QComboBox>(dialog, "limitScale");
        scale->setCurrentIndex(scale->findText("HL"));
        low->setText("650");
        high->setText("900");
        dialog->accept();
        QTRY_VERIFY_WITH_TIMEOUT(!b.window.findChild<TagDialog *>(), WaitMs);

        QStringList rows;
        for (int row = 0; row < 4; ++row)
            rows << QStringList{b.cell(row, 2), b.cell(row, 3), b.cell(row, 4), b.cell(row, 5), b.cell(row, 7)}.join(
                "|");
        QCOMPARE(rows,
                 QStringList({"合格|已验证|P-7|H1|Li", "偏高|已验证|P-7|H2|Li", "偏低|已验证|P-7||Li", "|已验证|||"}));
        // A later check that day, still before the groups, fails (758 762 765 757 761: mean 760.6, range 8): it
        // covers them now, and they are not verified.
        VerificationCheck poor{0, block.id, QDateTime(day, QTime(8, 45)), "Li", {758, 762, 765, 757, 761}};
        QVERIFY(archive.addCheck(&poor, nullptr));
        b.window.refreshVerification();
        QCOMPARE(QStringList({b.cell(1, 3), text(&b.window, "label_verified")}), QStringList({"未验证", "未验证"}));
        // Not by colour alone: the text above, and a background that sets a failing group apart.
        const auto background = [&b](int row) {
            return b.table->model()->index(row, 2).data(Qt::BackgroundRole).value<QColor>();
        };
        QVERIFY(background(0).isValid() && background(1).isValid() && background(0) != background(1));
        QVERIFY(!background(3).isValid());
        QCOMPARE(text(&b.window, "label_verdict"), QStringLiteral("合格"));
        // HL 700, 950, 600: mean 750, deviations -50, 200, -150, sd sqrt(65000 / 2) = 180.28.
        QCOMPARE(text(&b.window, "label_selection"),
                 QStringLiteral("已选 3 组：平均 750 HL，标准差 180.3 HL，合格 1/3"));

        QVERIFY(archive.loadArchivedGroups(stored.downloadId, &kept, nullptr) && archive.partLimits(&limits, nullptr));
        QStringList archived;
        for (const ArchivedGroup &g : kept)
            archived << QStringList{g.tags.part, g.tags.heat, g.tags.operatorName}.join('|');
        QCOMPARE(archived, QStringList({"P-7|H1|Li", "P-7|H2|Li", "P-7||Li", "||"}));
        const PartLimit limit = limits.value("P-7");
        QVERIFY(limit.scale == ScaleHL && limit.low == 650 && limit.high == 900);

        // A report of the three rows selected; the header it was made with is kept with the download and comes back.
        const QString pdf = QDir::current().absoluteFilePath("selected.pdf");
        for (const QString batch : {"B-9", ""}) {
            b.button("pushButton_print")->click();
            QPointer<QDialog> print = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(print);
            auto *field = child<QLineEdit>(print, "lineEdit_batch");
            if (batch.isEmpty()) {
                QCOMPARE(field->text(), QStringLiteral("B-9"));
                print->close();
                break;
            }
            field->setText(batch);
            answerDialog<QFileDialog>([pdf](QFileDialog *files) {
                files->selectFile(pdf);
                QMetaObject::invokeMethod(files, "accept");
            });
            child<QPushButton>(print, "pushButton_savePDF")->click();
            ReportHeader header;
            QTRY_VERIFY_WITH_TIMEOUT(archive.reportHeader(stored.downloadId, &header, nullptr) && header.batch == batch,
                                     WaitMs);
            field->setText("B-10"); // what closing keeps for the next new report, not this download's
            print->close();
            QTRY_VERIFY_WITH_TIMEOUT(print.isNull(), WaitMs);
        }
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished(WaitMs));
        const QString report = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QVERIFY2(report.contains("组数: 3") && report.contains("合格: 1") && report.contains("HL 650–900") &&
                     report.count("未验证") == 3 &&
                     report.contains(QStringLiteral("验证：试块 V-760，%1 08:45，误差 +0.6 HL，重复性 8 HL，未通过")
                                         .arg(day.toString("yyyy-MM-dd"))),
                 qPrintable(report));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
