// Which changes of the application's state count as coming back to the foreground.

#include <QTest>

#include "app/resume_watcher.h"

// Feeds a fresh `ResumeWatcher` a list of states in order and counts its callbacks. A return is an
// active state that follows a non-active one, once the application has been active before. The
// declaration lets such a list serve as a test data column.
Q_DECLARE_METATYPE(QList<Qt::ApplicationState>)

class ResumeWatcherTest : public QObject {
    Q_OBJECT

private slots:
    void countsReturns_data() {
        QTest::addColumn<QList<Qt::ApplicationState>>("states");
        QTest::addColumn<int>("resumes");
        using S = QList<Qt::ApplicationState>;
        QTest::newRow("first activation is the start") << S{Qt::ApplicationActive} << 0;
        // Being inactive before the first activation is still the start, not an absence.
        QTest::newRow("start inactive, then active")
            << S{Qt::ApplicationInactive, Qt::ApplicationActive} << 0;
        QTest::newRow("away and back")
            << S{Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationActive} << 1;
        QTest::newRow("hidden and back")
            << S{Qt::ApplicationActive, Qt::ApplicationHidden, Qt::ApplicationActive} << 1;
        // The callback belongs to the return, not to the steps that lead away, so inactive and
        // then suspended make one.
        QTest::newRow("several steps away count once")
            << S{Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationSuspended,
                 Qt::ApplicationActive}
            << 1;
        QTest::newRow("active twice is no return")
            << S{Qt::ApplicationActive, Qt::ApplicationActive} << 0;
        QTest::newRow("two returns")
            << S{Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationActive,
                 Qt::ApplicationInactive, Qt::ApplicationActive}
            << 2;
    }

    void countsReturns() {
        QFETCH(QList<Qt::ApplicationState>, states);
        QFETCH(int, resumes);
        int seen = 0;
        ResumeWatcher watcher([&seen] { ++seen; });
        for (Qt::ApplicationState state : states) {
            // Called directly, so no real change of the application's state is needed.
            watcher.applicationStateChanged(state);
        }
        QCOMPARE(seen, resumes);
    }
};

QTEST_GUILESS_MAIN(ResumeWatcherTest)
#include "tst_resume_watcher.moc"
