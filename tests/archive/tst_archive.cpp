// The measurement archive, the same cases on SQLite and on a PostgreSQL server the test starts itself: the
// identical-payload rule and what a download keeps, the year of its groups, listing, writers killed mid-run, damaged
// and unusable archives, and leeb-archive. Started with --writer, the program is a station storing downloads instead.
#include "archive.h"
#include "groupencoder.h"
#include "measurementgroup.h"
#include "pgserver.h"

#include <QSqlQuery>
#include <QtTest>

#include <ctime>
#include <unistd.h>

namespace {

const QDateTime DownloadTime(QDate(2027, 1, 2), QTime(10, 0), Qt::UTC);

GroupRecord group(quint16 hl, quint8 device, quint8 material, quint8 scale, quint8 month, quint8 day,
                  quint8 tableSet = 0)
{
    // month, minute, day, hour, table set, HL, device, scale, direction, impact count, impacts, material
    return {month, 5, day, 9, tableSet, hl, device, scale, 0, 3, {quint16(hl - 4), hl, quint16(hl + 4)}, material};
}

// D_15 steel HRC at HL 700; D steel HRC at HL 505, inside set 1's curve (500 to 880) but below set 2's (510 to 855);
// D Cr-V steel STR at HL 600 on 29 February of a common year; a gap, then a slot that must not count.
const QList<GroupRecord> Groups = {group(700, DeviceD15, 0, ScaleHRC, 12, 30),
                                   group(505, DeviceD, 0, ScaleHRC, 1, 2, 1), group(600, DeviceD, 2, ScaleSTR, 2, 29)};
const QByteArray Payload = encodeGroups(Groups + QList<GroupRecord>{GroupRecord(), group(650, DeviceD, 0, 2, 3, 3)});

// A station: stores COUNT different downloads from PORT, prints "done" and waits to be killed; exits 1 with the
// reason when the archive cannot be used.
int writer(const QStringList &args)
{
    Archive archive;
    const ArchiveOpenResult opened = archive.open(args.at(2));
    std::fprintf(stderr, "%s\n", qPrintable(opened.reason));
    for (int i = 0; i < args.at(4).toInt() && opened.ok(); ++i) {
        const StoreResult stored =
            archive.storeDownload(makeDownload(encodeGroups({group(400 + i, DeviceD, 0, 0, 5, 1)}), args.at(3)));
        if (!stored.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(stored.reason));
            return 1;
        }
    }
    if (!opened.ok() || args.at(4) == "0")
        return opened.ok() ? 0 : 1;
    std::printf("done\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

Q_DECLARE_METATYPE(DownloadFilter)

class TestArchive : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PgServer m_server{m_dir.path()}; // for the rows of both backends; stopped also when a check failed
    int m_databases = 0;
    QMap<QString, QPair<QString, QList<qint64>>> m_shared; // per backend: location, ids of its downloads

    static QString backend() { return QString::fromLatin1(QTest::currentDataTag()).section(':', 0, 0); }

    // A new, empty archive of the row's backend.
    QString freshLocation()
    {
        const QString name = QStringLiteral("a%1").arg(++m_databases);
        if (backend() == "sqlite")
            return m_dir.filePath(name + ".sqlite");
        const QString location = m_server.createDatabase(name);
        if (location.isEmpty())
            qWarning() << "cannot create the test database" << name;
        return location;
    }

    // One archive per backend: Payload first, then downloads of other days, the last one repeating a group.
    QString sharedArchive(QList<qint64> *ids)
    {
        if (!m_shared.contains(backend())) {
            const QString location = freshLocation();
            Archive archive;
            archive.open(location);
            const GroupRecord str = group(600, DeviceD, 2, ScaleSTR, 1, 9);
            const QList<QByteArray> payloads = {Payload, encodeGroups({group(560, DeviceG, 3, ScaleHB, 1, 4)}),
                                                encodeGroups({str}),
                                                encodeGroups({str, group(650, DeviceDL, 2, ScaleHL, 1, 9)})};
            QList<qint64> stored;
            for (int minutes : {0, 3 * 1440, 8 * 1440, 8 * 1440 + 1}) {
                const QDateTime at = DownloadTime.addSecs(60 * minutes);
                // The last two from a station and port whose names would split a line of the list.
                const bool odd = minutes >= 8 * 1440;
                const char *port = odd ? "p\r\n" : minutes ? "p" : "/dev/ttyUSB0";
                const Download d = makeDownload(payloads[stored.size()], port, at);
                stored << archive.storeDownload(d, odd ? "lab\t3\\" : "lab-3").downloadId;
            }
            m_shared.insert(backend(), {location, stored});
        }
        *ids = m_shared[backend()].second;
        return m_shared[backend()].first;
    }

    void backends()
    {
        QTest::addColumn<QString>("unused");
        QTest::newRow("sqlite");
        QTest::newRow("postgresql");
    }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        ::tzset();
        QVERIFY(m_dir.isValid());
        // Not skipped without a server: half of the archive's code would go untested unnoticed.
        QString error;
        QVERIFY2(m_server.init(&error), qPrintable(error));
    }

    void identicalPayload_data() { backends(); }
    void identicalPayload()
    {
        Archive archive;
        QVERIFY(archive.open(freshLocation()).ok());
        const QByteArray other = encodeGroups({Groups[0]});
        // station, port, payload; the download that results, numbered in storing order
        const QList<std::tuple<QString, QString, QByteArray, int>> steps = {
            {"s", "p", Payload, 0}, {"s", "p", Payload, 0}, {"s", "q", Payload, 1},
            {"t", "p", Payload, 2}, {"s", "p", other, 3},   {"s", "p", Payload, 4}};
        QList<qint64> ids;
        for (int i = 0; i < steps.size(); ++i) {
            const auto &[station, port, payload, expected] = steps[i];
            const StoreResult r = archive.storeDownload(makeDownload(payload, port, DownloadTime.addSecs(i)), station);
            QCOMPARE(r.outcome, expected < ids.size() ? StoreResult::Confirmed : StoreResult::Stored);
            if (expected == ids.size())
                ids << r.downloadId;
            QCOMPARE(r.downloadId, ids[expected]);
        }
        // The first download as kept, confirmed once (its groups' dates: tool "show --csv"); latest: confirmed last.
        DownloadInfo first, latest;
        QList<MeasurementGroup> groups;
        QVERIFY(archive.loadGroups(ids[0], &groups, &first, nullptr) && archive.latestDownload(&latest, nullptr));
        QCOMPARE(first.downloadedAt.secsTo(first.confirmedAt), 1);
        QCOMPARE(first.programVersion, LEEB_VERSION);
        QCOMPARE(latest.id, ids[4]);
    }

    void listing_data()
    {
        QTest::addColumn<DownloadFilter>("filter");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QList<int>>("expected"); // indexes of the downloads, in the order listed
        for (const char *b : {"sqlite", "postgresql"}) {
            const auto row = [b](const char *name) -> QTestData & { return QTest::addRow("%s: %s", b, name); };
            const auto text = [](const char *t) { return DownloadFilter{QDate(), QDate(), QString::fromUtf8(t)}; };
            row("all, newest first") << DownloadFilter() << 0 << QList<int>{3, 2, 1, 0};
            row("second page") << DownloadFilter() << 1 << QList<int>{2, 1};
            row("span of days, the last included")
                << DownloadFilter{QDate(2027, 1, 3), QDate(2027, 1, 5), QString()} << 0 << QList<int>{1};
            row("scale, any case") << text("hrc") << 0 << QList<int>{0};
            row("hardness material") << text("铸铝合金") << 0 << QList<int>{3};
            row("strength material") << text("铬钒钢") << 0 << QList<int>{3, 2, 0};
            row("device") << text("DL") << 0 << QList<int>{3};
        }
    }

    void listing()
    {
        QFETCH(DownloadFilter, filter);
        QFETCH(int, offset);
        QFETCH(QList<int>, expected);
        QList<qint64> ids;
        Archive archive;
        QVERIFY(archive.open(sharedArchive(&ids)).ok());
        QList<DownloadInfo> listed;
        QString error;
        QVERIFY2(archive.downloads(filter, offset, offset ? 2 : 4, &listed, &error), qPrintable(error));
        QList<int> indexes;
        for (const DownloadInfo &d : listed)
            indexes << ids.indexOf(d.id);
        QCOMPARE(indexes, expected);
    }

    void killedWriters_data() { backends(); }
    void killedWriters()
    {
        const QString location = freshLocation();
        QVERIFY(Archive().open(location).ok()); // created before the race
        QProcess writers[2];
        for (QProcess &writer : writers)
            writer.start(QCoreApplication::applicationFilePath(),
                         {"--writer", location, QString::number(&writer - writers), "20"});
        for (QProcess &writer : writers) {
            QTRY_VERIFY2_WITH_TIMEOUT(writer.canReadLine() || writer.state() == QProcess::NotRunning,
                                      writer.readAllStandardError().constData(), 60000);
            QCOMPARE(writer.readLine(), "done\n");
            writer.kill(); // SIGKILL: no destructor, no close
            QVERIFY(writer.waitForFinished());
        }
        Archive archive;
        QVERIFY(archive.open(location).ok());
        QList<DownloadInfo> listed;
        QString error;
        QVERIFY2(archive.downloads(DownloadFilter(), 0, 100, &listed, &error), qPrintable(error));
        QCOMPARE(listed.size(), 40);
    }

    void badArchive_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reason"); // empty: moved aside, a new archive started
        const auto row = [](const char *name, const char *setup, const char *reason) {
            QTest::newRow(name) << QString(setup) << QString(reason);
        };
        row("sqlite: not a database", "garbage", "");
        row("sqlite: damaged page", "damaged", "");
        row("sqlite: read-only folder, as nobody", "folder", "Permission denied");
        row("sqlite: read-only file, as nobody", "file", "readonly");
        row("sqlite: newer schema", "newer", "newer");
        row("postgresql: server down", "down", "cannot open the archive");
    }

    void badArchive()
    {
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        const QString folder = m_dir.filePath(QStringLiteral("u%1").arg(++m_databases));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(giveToNobody(folder));
        const QString location =
            setup == "down" ? QStringLiteral("postgresql://leeb@/leeb?host=%1").arg(folder) : folder + "/a.sqlite";
        if (setup == "damaged" || setup == "file" || setup == "newer") {
            Archive archive;
            QVERIFY(archive.open(location).ok() && archive.storeDownload(makeDownload(Payload, "p")).ok());
        }
        if (reason.isEmpty()) {
            QFile file(location);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(4096) && file.write(QByteArray(4096, '\xab')));
            file.seek(0);
            const QByteArray damaged = file.readAll();
            file.close();
            Archive archive;
            const ArchiveOpenResult opened = archive.open(location);
            QCOMPARE(opened.outcome, ArchiveOpenResult::Replaced);
            QFile aside(opened.movedAsidePath);
            QVERIFY2(opened.movedAsidePath.startsWith(location + ".corrupt-") && aside.open(QIODevice::ReadOnly),
                     qPrintable(opened.movedAsidePath));
            QCOMPARE(aside.readAll(), damaged);
            // The damaged page is not the download's: it is read back into the new archive.
            const int kept = setup == "damaged" ? 1 : 0;
            QCOMPARE(QString("%1 %2").arg(opened.recovered).arg(opened.unreadable), QString("%1 0").arg(kept));
            QCOMPARE(archive.storeDownload(makeDownload(Payload, "q")).downloadId, kept + 1);
            return;
        }
        if (setup == "newer") {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", location); // left open: the test's own
            db.setDatabaseName(location);
            QVERIFY(db.open() && QSqlQuery(db).exec("UPDATE schema_version SET version = 99"));
        }
        QByteArray failure;
        if (setup == "folder" || setup == "file") {
            if (setup == "file")
                QVERIFY(giveToNobody(location));
            QFile::setPermissions(setup == "file" ? location : folder,
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
            QCOMPARE(runAsNobody(QCoreApplication::applicationFilePath(), {"--writer", location, "p", "0"}, folder,
                                 &failure),
                     1);
        } else {
            const ArchiveOpenResult opened = Archive().open(location);
            QCOMPARE(opened.outcome, ArchiveOpenResult::Failed);
            failure = opened.reason.toUtf8();
        }
        QVERIFY2(failure.contains(reason.toUtf8()), failure.constData());
    }

    // A server of the row's own goes away or stops answering between two stores. The writes in the worked order:
    // Payload as download 1, a second payload as download 2 once the server is usable again.
    void unreliableServer_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("reason"); // of the store during the trouble; empty: it succeeds
        QTest::newRow("restarted between stores: noticed, connected again, stored") << "restart"
                                                                                    << "";
        QTest::newRow("down: the store fails with why, and succeeds once the server is back")
            << "down"
            << "cannot open the archive";
        QTest::newRow("frozen: the store fails within the bound, and succeeds once the server answers")
            << "frozen"
            << "did not answer within 8 s";
    }

    void unreliableServer()
    {
        QFETCH(QString, trouble);
        QFETCH(QString, reason);
        const QString folder = m_dir.filePath(QStringLiteral("s%1").arg(++m_databases));
        QVERIFY(QDir().mkpath(folder));
        PgServer server(folder); // thawed and stopped when this returns, also after a failed check
        QString error;
        QVERIFY2(server.init(&error), qPrintable(error));
        const QString location = server.createDatabase("trouble");
        Archive archive;
        QVERIFY(archive.open(location).ok());
        QCOMPARE(archive.storeDownload(makeDownload(Payload, "p")).downloadId, 1);

        if (trouble == "restart")
            QVERIFY(server.stop() && server.start());
        else if (trouble == "down")
            QVERIFY(server.stop());
        else
            QVERIFY(server.setFrozen(true));
        const Download second = makeDownload(encodeGroups({group(480, DeviceD, 0, ScaleHB, 4, 1)}), "p");
        QElapsedTimer clock;
        clock.start();
        StoreResult stored = archive.storeDownload(second);
        const qint64 took = clock.elapsed();
        QVERIFY2(took < 15000, qPrintable(QString::number(took)));
        if (reason.isEmpty()) {
            QVERIFY2(stored.outcome == StoreResult::Stored, qPrintable(stored.reason));
            QCOMPARE(stored.downloadId, 2);
            return;
        }
        QVERIFY2(stored.outcome == StoreResult::Failed && stored.reason.contains(reason), qPrintable(stored.reason));
        // A read while the trouble lasts is bounded as well.
        DownloadInfo latest;
        clock.restart();
        QVERIFY(!archive.latestDownload(&latest, &error));
        QVERIFY2(clock.elapsed() < 15000 && !error.isEmpty(), qPrintable(error));

        QVERIFY(trouble == "down" ? server.start() : server.setFrozen(false));
        stored = archive.storeDownload(second);
        QVERIFY2(stored.outcome == StoreResult::Stored, qPrintable(stored.reason));
        QCOMPARE(stored.downloadId, 2);
        QVERIFY2(archive.latestDownload(&latest, &error) && latest.id == 2, qPrintable(error));
    }

    // Each form a password could come in: it is in no message, and the location is still named.
    void passwordNotShown_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("reason");
        const auto row = [](const char *name, const char *location, const char *shown, const char *reason) {
            QTest::newRow(name) << location << shown << reason;
        };
        row("user and password", "postgresql://u:secret@h/db", "postgresql://u@h/db",
            "the archive location postgresql://u@h/db must not hold a password");
        row("password option", "postgresql://u@h/db?host=/run/pg&password=secret",
            "postgresql://u@h/db?host=/run/pg&password=***",
            "bad archive location postgresql://u@h/db?host=/run/pg&password=***");
        row("bad port", "postgresql://u:secret@h:99999/db", "postgresql://u@h:99999/db",
            "bad archive location postgresql://u@h:99999/db: use");
        row("unknown scheme", "postgres+ssl://u:secret@h/db", "postgres+ssl://u@h/db",
            "unknown archive location postgres+ssl://u@h/db: use");
        row("password holding @ and /, socket folder", " postgresql://u:sec@ret/x@/db?host=/run/pg",
            "postgresql://u@/db?host=/run/pg", "archive location postgresql://u@/db?host=/run/pg");
        row("a file as it is", "/srv/lab:sec@ret/a.sqlite", "/srv/lab:sec@ret/a.sqlite", "");
    }

    void passwordNotShown()
    {
        QFETCH(QString, location);
        QFETCH(QString, reason);
        QTEST(shownArchiveLocation(location), "shown");
        if (reason.isEmpty())
            return;
        const ArchiveOpenResult opened = Archive().open(location);
        QVERIFY2(opened.reason.contains(reason) && !opened.reason.contains("sec"), qPrintable(opened.reason));
    }

    void tool_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // Each in standard output or error; "=" first: all of standard output.
        QTest::addColumn<QByteArrayList>("output");
        for (const char *b : {"sqlite", "postgresql"}) {
            const auto row = [b](const char *name) -> QTestData & { return QTest::addRow("%s: %s", b, name); };
            row("raw: the payload as received") << QStringList{"raw", "@ID"} << 0 << QByteArrayList{"=" + Payload};
            // In the tool's time zone, Asia/Shanghai, or in UTC.
            row("list a day") << QStringList{"list", "--from", "2027-01-02", "--to", "2027-01-02"} << 0
                              << QByteArrayList{"=@ID\t2027-01-02 18:00:00 +08:00\tlab-3\t/dev/ttyUSB0\t3\n"};
            row("list: tabs, line breaks and backslashes in names escaped")
                << QStringList{"list", "--from", "2027-01-10"} << 0
                << QByteArrayList{"\t2027-01-10 18:01:00 +08:00\tlab\\t3\\\\\tp\\r\\n\t2\n"};
            row("list a day in UTC") << QStringList{"list", "--utc", "--to", "2027-01-02"} << 0
                                     << QByteArrayList{"=@ID\t2027-01-02T10:00:00.000Z\tlab-3\t/dev/ttyUSB0\t3\n"};
            // Dated by the download: the year before it, its own year, no 29 February in 2027; HL 505 below the HRC
            // curve of its table set.
            row("show --csv") << QStringList{"show", "@ID", "--csv"} << 0
                              << QByteArrayList{"\n@ID,lab-3,/dev/ttyUSB0,1,2026-12-30 09:05,D_15,4,",
                                                ",46,Ok,",
                                                "\n@ID,lab-3,/dev/ttyUSB0,2,2027-01-02 09:05,D,1,",
                                                "LO,BelowRange,LO,BelowRange,LO,BelowRange",
                                                "\n@ID,lab-3,/dev/ttyUSB0,3,,D,1,Cr-V Steel,2,Downward,0,STR,7,1,",
                                                ",1065,Ok,3,596 600 604,,,,,,,,,600,4.0,8\n"};
            row("export a span: each measurement once")
                << QStringList{"export", "--from", "2026-12-30", "--to", "2027-01-09", "OUT.csv"} << 0
                << QByteArrayList{"5 group(s) written"};
            row("in Chinese, with the groups of no possible date")
                << QStringList{"--language", "zh", "export", "OUT.csv"} << 0
                << QByteArrayList{"=已将 6 组数据写入 OUT.csv\n"};
        }
        const auto row = [](const char *name, const QStringList &args, int exitCode, const QByteArrayList &output) {
            QTest::newRow(name) << args << exitCode << output;
        };
        row("sqlite: unknown download", {"show", "999"}, 1, {"no download 999"});
        // Refused before the archive is opened: nothing on standard output.
        row("unknown command", {"lists"}, 2, {"=", "unknown command 'lists'; accepted: list,"});
        row("no download ID", {"show", "--csv"}, 2, {"=", "show takes one download ID"});
        row("date value that looks like an option", {"list", "--from", "--to", "2027-01-02"}, 2,
            {"=", "bad date for --from: '--to'"});
        row("unknown option", {"list", "--form", "2027-01-02"}, 2,
            {"=", "unknown option --form; accepted: --archive,"});
        row("sqlite: no archive there", {"list", "--archive", "/nonexistent/a.sqlite"}, 1,
            {"no archive at /nonexistent/a.sqlite"});
    }

    void tool()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QByteArrayList, output);
        QList<qint64> ids;
        const QString location = sharedArchive(&ids);
        args.replaceInStrings("@ID", QString::number(ids[0]));
        args.replaceInStrings("OUT.csv", m_dir.filePath("out.csv"));
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TZ", "Asia/Shanghai");
        tool.setProcessEnvironment(env);
        // English unless a row asks for Chinese; there is no settings file here.
        const QStringList language = args.contains("--language") ? QStringList{} : QStringList{"--language", "en"};
        tool.start(LEEB_ARCHIVE_TOOL, QStringList{"--archive", location} + language + args);
        QVERIFY(tool.waitForFinished(60000));
        const QByteArray out = tool.readAllStandardOutput();
        const QByteArray all = out + tool.readAllStandardError();
        QCOMPARE(tool.exitCode(), exitCode);
        for (QByteArray expected : output) {
            expected.replace("@ID", QByteArray::number(ids[0])).replace("OUT.csv", m_dir.filePath("out.csv").toUtf8());
            if (expected.startsWith('='))
                QCOMPARE(out, expected.mid(1));
            else
                QVERIFY2(all.contains(expected), all.constData());
        }
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == "--writer" && app.arguments().size() == 5)
        return writer(app.arguments());
    TestArchive test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_archive.moc"
