// The archive on SQLite and on a PostgreSQL server of the test's own: storing, listing, killed writers, leeb-archive.
#include "../program.h"
#include "measurementgroup.h"
#include "station.h"

#include <QSqlQuery>

#include <ctime>

namespace {

// HL 505 in set 1's HRC curve, below set 2's; STR on 29 February of a common year; a gap, then a slot not counted.
const QList<GroupRecord> Groups = {group(700, DeviceD15, 0, ScaleHRC, 12, 30),
                                   group(505, DeviceD, 0, ScaleHRC, 1, 2, 1), group(600, DeviceD, 2, ScaleSTR, 2, 29)};
const QByteArray Payload = encodeGroups(Groups + QList<GroupRecord>{GroupRecord(), group(650, DeviceD, 0, 2, 3, 3)});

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
            archive.setGroupTags(stored[0], {1}, {"P-7", "H1", "", "", ""}, TagWrite::All, nullptr);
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
        QVERIFY(archive.download(ids[0], &first, nullptr) && archive.latestDownload(&latest, nullptr));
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
        const QByteArray failed = killedStations(location, 2, 20);
        QVERIFY2(failed.isEmpty(), failed.constData());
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
            file.close();
            Archive archive;
            const ArchiveOpenResult opened = archive.open(location);
            QCOMPARE(opened.outcome, ArchiveOpenResult::Replaced);
            QVERIFY2(opened.movedAsidePath.startsWith(location + ".corrupt-") && QFile::exists(opened.movedAsidePath),
                     qPrintable(opened.movedAsidePath));
            const int kept = setup == "damaged" ? 1 : 0; // the damaged page is not the download's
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

    // A server of the row's own goes away or stops answering between two stores: bounded, then download 2.
    void unreliableServer_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("reason"); // of the store during the trouble; empty: it succeeds
        const auto row = [](const char *name, const char *trouble, const char *reason) {
            QTest::newRow(name) << QString(trouble) << QString(reason);
        };
        row("restarted between stores: noticed, connected again, stored", "restart", "");
        row("down: the store fails with why, and succeeds once the server is back", "down", "cannot open the archive");
        row("frozen: the store fails within the bound, then succeeds", "frozen", "did not answer within 8 s");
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
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        DownloadInfo latest;
        if (!reason.isEmpty()) {
            QVERIFY2(!stored.ok() && stored.reason.contains(reason), qPrintable(stored.reason));
            clock.restart(); // a read while the trouble lasts is bounded as well
            QVERIFY(!archive.latestDownload(&latest, &error));
            QVERIFY2(clock.elapsed() < 15000 && !error.isEmpty(), qPrintable(error));
            QVERIFY(trouble == "down" ? server.start() : server.setFrozen(false));
            stored = archive.storeDownload(second);
        }
        QVERIFY2(stored.outcome == StoreResult::Stored && stored.downloadId == 2, qPrintable(stored.reason));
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

    // Tags follow the measurement (G1 again later keeps them, G3 in G2's slot does not); limits, filters, header.
    void tags_data() { backends(); }
    void tags()
    {
        Archive archive;
        QVERIFY(archive.open(freshLocation()).ok());
        const GroupRecord g1 = group(700, DeviceD, 0, ScaleHRC, 1, 2), g2 = group(560, DeviceG, 3, ScaleHB, 1, 2),
                          g3 = group(610, DeviceD, 0, ScaleHRC, 1, 2);
        const qint64 a =
            archive.storeDownload(makeDownload(encodeGroups({g1, g2}), "p", DownloadTime), "lab").downloadId;
        const qint64 b =
            archive.storeDownload(makeDownload(encodeGroups({g1, g3}), "p", DownloadTime.addSecs(60)), "lab")
                .downloadId;
        QString error;
        const GroupTags weld{"P-7", "H1", "weld 3, HAZ", "Li", "re-ground"};
        QVERIFY2(archive.setGroupTags(a, {0}, weld, TagWrite::All, &error), qPrintable(error));
        QVERIFY(archive.setGroupTags(a, {1}, {"P-8", "", "", "", ""}, TagWrite::All, &error));
        QVERIFY(!archive.setGroupTags(a, {0, 2}, weld, TagWrite::All, &error));
        QCOMPARE(error, QStringLiteral("download %1 has no group 3").arg(a));
        QList<ArchivedGroup> groups;
        QVERIFY(archive.loadArchivedGroups(b, &groups, &error) && groups.size() == 2);
        QCOMPARE(groups[0].tags, weld);
        QCOMPARE(groups[1].tags, GroupTags());
        // An empty field leaves the tag as it was, or clears it.
        QVERIFY(archive.setGroupTags(b, {0}, {"", "H2", "", "", ""}, TagWrite::GivenOnly, &error));
        QVERIFY(archive.loadArchivedGroups(a, &groups, &error));
        QCOMPARE(groups[0].tags, (GroupTags{"P-7", "H2", "weld 3, HAZ", "Li", "re-ground"}));
        QVERIFY(archive.setGroupTags(b, {0}, {"P-7", "H2", "", "", ""}, TagWrite::All, &error));
        QVERIFY(archive.loadArchivedGroups(a, &groups, &error));
        QCOMPARE(groups[0].tags, (GroupTags{"P-7", "H2", "", "", ""}));
        QStringList values;
        QVERIFY(archive.tagValues(TagField::Part, &values, &error));
        QCOMPARE(values, (QStringList{"P-7", "P-8"}));

        QString listed; // per part/heat filter: the downloads holding a group so tagged, newest first, each once
        for (const QString filter : {"P-7/", "P-8/", "P-8/H2", "/H2", "p-7/"}) {
            QList<DownloadInfo> found;
            QVERIFY(archive.downloads({{}, {}, {}, Qt::UTC, filter.section('/', 0, 0), filter.section('/', 1)}, 0, 10,
                                      &found, &error));
            listed += ' ' + filter + ':';
            for (const DownloadInfo &d : found)
                listed += d.id == a ? 'a' : d.id == b ? 'b' : '?';
        }
        QCOMPARE(listed, QStringLiteral(" P-7/:ba P-8/:a P-8/H2: /H2:ba p-7/:"));
        QVERIFY(archive.groups({QDate(), QDate(), "P-7", "", ""}, &groups, &error));
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups[0].record.groupValue, quint16(700));
        // A text narrows them as it does the downloads: P-8's group is an HB one, P-7's an HRC one.
        QVERIFY(archive.groups({QDate(), QDate(), "P-8", "", "hb"}, &groups, &error) && groups.size() == 1);
        QVERIFY(archive.groups({QDate(), QDate(), "P-7", "", "hb"}, &groups, &error) && groups.isEmpty());

        QHash<QString, PartLimit> limits;
        QVERIFY(archive.setPartLimit("P-7", {ScaleHRC, 50, std::nullopt}, &error));
        QVERIFY(archive.setPartLimit("P-8", {ScaleHB, std::nullopt, 300}, &error));
        QVERIFY(archive.partLimits(&limits, &error, "P-7") && limits.size() == 1);
        QVERIFY(limits["P-7"].scale == ScaleHRC && limits["P-7"].low == 50 && !limits["P-7"].high);
        QVERIFY(archive.setPartLimit("P-7", PartLimit(), &error)); // no bound: removed
        QVERIFY(archive.partLimits(&limits, &error) && limits.keys() == QStringList{"P-8"});
        QVERIFY(limits["P-8"].scale == ScaleHB && !limits["P-8"].low && limits["P-8"].high == 300);

        const ReportHeader header{"B-12", "Wang", "", "annealed", "North Lab"};
        ReportHeader read;
        QVERIFY(archive.setReportHeader(a, header, &error) && archive.reportHeader(a, &read, &error));
        QVERIFY(read == header);
        QVERIFY(archive.reportHeader(b, &read, &error) && read == ReportHeader());
    }

    // Blocks and checks kept with every field and reading; what a check may not be is refused with its reason.
    void verificationLog_data() { backends(); }
    void verificationLog()
    {
        Archive archive;
        QVERIFY(archive.open(freshLocation()).ok());
        QString error;
        ReferenceBlock b760{0, "B-760", DeviceD, 760, 2.5, "C-17", QDate(2027, 1, 1), std::nullopt, 5};
        ReferenceBlock b520{0, "A-520", DeviceG, 520.5, std::nullopt, "", QDate(), std::nullopt, std::nullopt};
        QVERIFY2(archive.addBlock(&b760, &error), qPrintable(error));
        QVERIFY(archive.addBlock(&b520, &error) && b520.id > 0 && b520.id != b760.id);
        ReferenceBlock again{0, "B-760", DeviceDL, 800, std::nullopt, "", QDate(), std::nullopt, std::nullopt};
        QVERIFY(!archive.addBlock(&again, &error));
        QCOMPARE(error, QStringLiteral("there is a block B-760 already"));
        QList<ReferenceBlock> blocks;
        QVERIFY(archive.blocks(&blocks, &error) && blocks.size() == 2);
        const ReferenceBlock &read = blocks[1]; // by serial
        QVERIFY(read.id == b760.id && read.serial == "B-760" && read.device == DeviceD && read.nominalHl == 760);
        QVERIFY(read.uncertaintyHl == 2.5 && read.certificate == "C-17" && read.validUntil == QDate(2027, 1, 1));
        QVERIFY(!read.maxError && read.maxRepeatability == 5.0);
        QVERIFY(!blocks[0].uncertaintyHl && !blocks[0].validUntil.isValid() && blocks[0].nominalHl == 520.5);
        QVERIFY(!archive.block("B-999", &again, &error) && error == "there is no block B-999");

        const QDateTime day(QDate(2027, 1, 1), QTime(8, 0));
        // Stored out of time order, readings not sorted: read back by time, each check's readings as taken.
        VerificationCheck late{0, b760.id, day.addSecs(3600 + 30), "Li", {765, 757, 761}};
        VerificationCheck early{0, b760.id, day, "", {758, 762, 765, 757, 761}};
        VerificationCheck other{0, b520.id, day.addSecs(60), "Wang", {520, 519, 522}};
        for (VerificationCheck *c : {&late, &early, &other})
            QVERIFY2(archive.addCheck(c, &error), qPrintable(error));
        QList<VerificationCheck> checks;
        QVERIFY(archive.checks(b760.id, &checks, &error) && checks.size() == 2);
        QVERIFY(checks[0].id == early.id && checks[0].at == day && checks[0].readings == early.readings);
        QVERIFY(checks[1].at == late.at && checks[1].operatorName == "Li" && checks[1].readings == late.readings);
        QVERIFY(archive.checks(0, &checks, &error));
        QCOMPARE(checks.size(), 3);
        QCOMPARE(checks[1].id, other.id);

        const QList<std::pair<VerificationCheck, QString>> refused = {
            {{0, b760.id, day, "", {760, 761}}, "a check needs at least 3 readings, not 2"},
            {{0, b760.id, day, "", {760, -1, 761}}, "every reading must be a positive number of HL"},
            {{0, b760.id, day.addDays(1), "", {760, 760, 760}},
             "block B-760 was valid until 2027-01-01: not for a check on 2027-01-02"},
            {{0, 9999, day, "", {760, 760, 760}}, "there is no block with id 9999"},
        };
        for (auto [check, reason] : refused) {
            QVERIFY(!archive.addCheck(&check, &error));
            QCOMPARE(error, reason);
        }
        QVERIFY(archive.checks(0, &checks, &error) && checks.size() == 3);
    }

    void tool_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // Each in standard output or error; "=" first: all of standard output.
        QTest::addColumn<QByteArrayList>("output");
        for (const char *b : {"sqlite", "postgresql"}) {
            const auto row = [b](const char *name) -> QTestData & { return QTest::addRow("%s: %s", b, name); };
            // The verification log, in this order; the check from group 2 of @ID makes that group verified below.
            row("blocks add: D at 645 HL or more, 6 and 6")
                << QStringList{"blocks", "add",       "--serial", "B-760",         "--device",
                               "D",      "--nominal", "760",      "--valid-until", "2027-01-01"}
                << 0
                << QByteArrayList{"=added block B-760: D, 760 HL, maximum error ±6 HL, maximum repeatability 6 HL\n"};
            row("blocks add: a serial that exists")
                << QStringList{"blocks", "add", "--serial", "B-760", "--device", "G", "--nominal", "500"} << 2
                << QByteArrayList{"=", "there is a block B-760 already"};
            row("checks add: a block past its date")
                << QStringList{"checks",     "add",         "--block", "B-760",
                               "--readings", "760,760,760", "--at",    "2027-01-02T08:00"}
                << 2 << QByteArrayList{"=", "block B-760 was valid until 2027-01-01: not for a check on 2027-01-02"};
            row("checks add: a failing check is recorded")
                << QStringList{"checks",     "add",
                               "--block",    "B-760",
                               "--readings", "758,762,765,757,761",
                               "--at",       "2026-12-31T08:00",
                               "--operator", "Li"}
                << 0
                << QByteArrayList{"=check 1 (block B-760, 2026-12-31T08:00): 5 readings, mean 760.6 HL, error +0.6 HL "
                                  "(±6), repeatability 8 HL (6): fail\n"};
            row("blocks add: below 645 HL, its own maximum error")
                << QStringList{"blocks",    "add", "--serial",    "B-505", "--device",      "D",
                               "--nominal", "505", "--max-error", "8",     "--certificate", "=cert,7"}
                << 0 << QByteArrayList{"maximum error ±8 HL, maximum repeatability 10 HL\n"};
            row("checks add: a group's impacts at its time")
                << QStringList{"checks", "add", "--block", "B-505", "--download", "@ID", "--slot", "2"} << 0
                << QByteArrayList{"(block B-505, 2027-01-02T09:05): 3 readings, mean 505.0 HL, error 0.0 HL (±8), "
                                  "repeatability 8 HL (10): pass\n"};
            row("checks add: a group of another device")
                << QStringList{"checks", "add", "--block", "B-760", "--download", "@ID", "--slot", "1"} << 2
                << QByteArrayList{"=", "group 1 was measured with impact device D_15, block B-760 is for D"};
            row("checks add: two readings") << QStringList{"checks", "add", "--block", "B-760", "--readings", "760,761"}
                                            << 2 << QByteArrayList{"=", "a check needs at least 3 readings, not 2"};
            row("checks list --csv")
                << QStringList{"checks", "list", "--block", "B-760", "--csv"} << 0
                << QByteArrayList{"=id,at,block,device,nominal,n,mean,error,repeatability,max_error,max_repeatability,"
                                  "verdict,center,lcl,ucl,mr,mr_ucl,in_control\n"
                                  "1,2026-12-31T08:00,B-760,D,760,5,760.6,0.6,8,6,6,fail,,,,,,\n"};
            row("blocks list --csv: the tolerances that apply, a formula kept a text")
                << QStringList{"blocks", "list", "--csv"} << 0
                << QByteArrayList{"=serial,device,nominal,uncertainty,certificate,valid_until,max_error,"
                                  "max_repeatability\nB-505,D,505,,\"'=cert,7\",,8,10\nB-760,D,760,,,2027-01-01,6,6\n"};
            row("raw: the payload as received") << QStringList{"raw", "@ID"} << 0 << QByteArrayList{"=" + Payload};
            // In the tool's time zone, Asia/Shanghai, or in UTC.
            row("list a day") << QStringList{"list", "--from", "2027-01-02", "--to", "2027-01-02"} << 0
                              << QByteArrayList{"=@ID\t2027-01-02 18:00:00 +08:00\tlab-3\t/dev/ttyUSB0\t3\n"};
            row("list: tabs, line breaks and backslashes in names escaped")
                << QStringList{"list", "--from", "2027-01-10"} << 0
                << QByteArrayList{"\t2027-01-10 18:01:00 +08:00\tlab\\t3\\\\\tp\\r\\n\t2\n"};
            row("list a day in UTC") << QStringList{"list", "--utc", "--to", "2027-01-02"} << 0
                                     << QByteArrayList{"=@ID\t2027-01-02T10:00:00.000Z\tlab-3\t/dev/ttyUSB0\t3\n"};
            // Dated by the download: the year before, its own, no 29 February in 2027; HL 505 below set 2's curve.
            row("show --csv") << QStringList{"show", "@ID", "--csv"} << 0
                              << QByteArrayList{"\n@ID,lab-3,/dev/ttyUSB0,1,2026-12-30 09:05,D_15,4,",
                                                ",46,Ok,",
                                                "\n@ID,lab-3,/dev/ttyUSB0,2,2027-01-02 09:05,D,1,",
                                                ",501 505 509,P-7,H1,,,,,,,505,4.0,8,yes\n",
                                                "LO,BelowRange,LO,BelowRange,LO,BelowRange",
                                                "\n@ID,lab-3,/dev/ttyUSB0,3,,D,1,Cr-V Steel,2,Downward,0,STR,7,1,",
                                                ",1065,Ok,3,596 600 604,,,,,,,,,600,4.0,8,no\n"};
            row("export a span: each measurement once")
                << QStringList{"export", "--from", "2026-12-30", "--to", "2027-01-09", "OUT.csv"} << 0
                << QByteArrayList{"5 group(s) written"};
            row("list by part") << QStringList{"list", "--part", "P-7"} << 0
                                << QByteArrayList{"=@ID\t2027-01-02 18:00:00 +08:00\tlab-3\t/dev/ttyUSB0\t3\n"};
            row("export by heat") << QStringList{"export", "--heat", "H1", "OUT.csv"} << 0
                                  << QByteArrayList{"1 group(s) written"};
            row("in Chinese, with the groups of no possible date")
                << QStringList{"--language", "zh", "export", "OUT.csv"} << 0
                << QByteArrayList{"=已将 6 组数据写入 OUT.csv\n"};
        }
        const auto row = [](const char *name, const QStringList &args, int exitCode, const QByteArrayList &output) {
            QTest::newRow(name) << args << exitCode << output;
        };
        row("sqlite: unknown download", {"show", "999"}, 1, {"no download 999"});
        // Refused before the archive is opened: nothing on standard output.
        row("part with show", {"show", "1", "--part", "P-7"}, 2, {"=", "--part and --heat belong to list and export"});
        row("unknown command", {"lists"}, 2, {"=", "unknown command 'lists'; accepted: list,"});
        row("no download ID", {"show", "--csv"}, 2, {"=", "show takes one download ID"});
        row("date value that looks like an option", {"list", "--from", "--to", "2027-01-02"}, 2,
            {"=", "bad date for --from: '--to'"});
        row("unknown option", {"list", "--form", "2027-01-02"}, 2,
            {"=", "unknown option --form; accepted: --archive,"});
        row("sqlite: no archive there", {"list", "--archive", "/nonexistent/a.sqlite"}, 1,
            {"no archive at /nonexistent/a.sqlite"});
        row("a block's option with list", {"list", "--serial", "B-1"}, 2,
            {"=", "--serial belongs to blocks and checks"});
        row("readings and a group both", {"checks", "add", "--block", "B", "--readings", "1,2,3", "--download", "4"}, 2,
            {"=", "checks add needs --readings, or both --download and --slot"});
        row("a time not as YYYY-MM-DDTHH:MM",
            {"checks", "add", "--block", "B", "--readings", "760,761,762", "--at", "2027-01-02 08:00"}, 2,
            {"=", "bad time for --at: '2027-01-02 08:00'"});
        row("a date not as YYYY-MM-DD",
            {"blocks", "add", "--serial", "B", "--device", "D", "--nominal", "760", "--valid-until", "2027-1-02"}, 2,
            {"=", "bad date for --valid-until: '2027-1-02'"});
        row("sqlite: a block not there", {"checks", "list", "--block", "B-9"}, 2, {"=", "there is no block B-9"});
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TZ", "Asia/Shanghai");
        // English unless a row asks for Chinese; there is no settings file here.
        const QStringList language = args.contains("--language") ? QStringList{} : QStringList{"--language", "en"};
        const ProgramRun tool =
            runProgram(LEEB_ARCHIVE_TOOL, QStringList{"--archive", location} + language + args, env);
        const QByteArray out = tool.out, all = tool.out + tool.err;
        QCOMPARE(tool.exitCode, exitCode);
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
    return stationOrTest<TestArchive>(argc, argv);
}

#include "tst_archive.moc"
