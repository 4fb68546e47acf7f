// The byte counts of the free plan's data use: units, thresholds and rounding.

#include <QTest>
#include <limits>

#include "core/bytes.h"

// Table-driven checks of the free function formatBytes, pairing byte counts with the exact text
// expected. Qt Test calls the formatBytes slot once for each row that formatBytes_data adds,
// finding the data slot by its name. The rows sit on both sides of the unit and rounding
// boundaries, where a small change in the arithmetic shows first.
class BytesTest : public QObject {
    Q_OBJECT

private slots:
    void formatBytes_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");

        constexpr qint64 kib = qint64(1) << 10;
        constexpr qint64 mib = qint64(1) << 20;
        constexpr qint64 gib = qint64(1) << 30;
        QTest::newRow("nothing") << qint64(0) << QStringLiteral("0 B");
        QTest::newRow("one byte short of a kilobyte") << kib - 1 << QStringLiteral("1023 B");
        QTest::newRow("negative stays in bytes") << qint64(-5000) << QStringLiteral("-5000 B");
        QTest::newRow("one kilobyte") << kib << QStringLiteral("1 KB");
        QTest::newRow("half a kilobyte rounds up") << kib + kib / 2 << QStringLiteral("2 KB");
        QTest::newRow("just under half rounds down") << kib + kib / 2 - 1 << QStringLiteral("1 KB");
        // The unit comes from the raw count, before rounding: 1048575 is still below a megabyte,
        // so it reads 1024 KB and not 1 MB.
        QTest::newRow("one byte short of a megabyte") << mib - 1 << QStringLiteral("1024 KB");
        QTest::newRow("one megabyte") << mib << QStringLiteral("1 MB");
        QTest::newRow("half a megabyte rounds up") << mib + mib / 2 << QStringLiteral("2 MB");
        QTest::newRow("one byte short of a gigabyte") << gib - 1 << QStringLiteral("1024 MB");
        QTest::newRow("one gigabyte keeps its decimal") << gib << QStringLiteral("1.0 GB");
        QTest::newRow("one and a half gigabytes") << gib + gib / 2 << QStringLiteral("1.5 GB");
        QTest::newRow("decimal rounded to the nearest tenth")
            << gib + gib * 26 / 100 << QStringLiteral("1.3 GB");
        // The decimal is also decided before rounding, so a count that rounds to ten still shows
        // it.
        QTest::newRow("just under ten gigabytes") << 10 * gib - 1 << QStringLiteral("10.0 GB");
        QTest::newRow("ten gigabytes lose the decimal") << 10 * gib << QStringLiteral("10 GB");
        QTest::newRow("twelve gigabytes") << 12 * gib << QStringLiteral("12 GB");
        QTest::newRow("twelve and a third gigabytes")
            << 12 * gib + gib / 3 << QStringLiteral("12 GB");
        // 2^63 - 1 bytes is one byte short of 2^33 GB and rounds up to it.
        QTest::newRow("largest count")
            << std::numeric_limits<qint64>::max() << QStringLiteral("8589934592 GB");
    }

    void formatBytes() {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        // Without the :: the name would mean this slot, which takes no argument.
        QCOMPARE(::formatBytes(count), expected);
    }
};

QTEST_GUILESS_MAIN(BytesTest)
#include "tst_bytes.moc"
