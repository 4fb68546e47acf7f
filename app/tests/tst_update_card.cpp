// What the update card shows for each state of the update, in both languages, and its
// amounts and time left.

#include <QTest>

#include "components/update_card_format.h"
#include "components/update_card_model.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"

namespace {

// Checks the pure step from an update state to what the card displays, with no window and no
// backend. The helpers build states from one fixed offer, and table rows vary the phase, the
// mandatory flag, the byte counts and the language. The first tests call the number formatters
// directly. The content and progressLine tests then pass whole states through
// UpdateCardContent::of and compare the fields it returns, so formatting and choice of text are
// covered separately.
AppUpdateInfo offered() {
    AppUpdateInfo info;
    info.version = QStringLiteral("1.0.4");
    info.buildNumber = 8;
    info.apkPath = QStringLiteral("/downloads/zemora-8.exe");
    info.sha256 = QString(64, QLatin1Char('a'));
    info.minSupportedBuild = 1;
    return info;
}

// Starts from a genuine offer and changes just the phase, so the version and the mandatory flag
// stay set in each phase, as the messages and the closable flag need them.
UpdateUiState inPhase(UpdatePhase phase, bool mandatory = false) {
    return UpdateUiState::offer(offered(), mandatory).copyWith({.phase = phase});
}

// A total of 0 stands for a size that was not reported. Progress is then fixed at 0.0, which also
// avoids dividing by zero.
UpdateUiState downloading(qint64 received, qint64 total, double bytesPerSecond) {
    return inPhase(UpdatePhase::downloading)
        .copyWith({.progress = total > 0 ? double(received) / double(total) : 0.0,
                   .receivedBytes = received,
                   .totalBytes = total,
                   .bytesPerSecond = bytesPerSecond});
}

}  // namespace

class UpdateCardTest : public QObject {
    Q_OBJECT

private slots:
    void mb_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << qint64(0) << "0.0";
        // A megabyte here is 1048576 bytes: 1572864 / 1048576 = 1.5.
        QTest::newRow("one and a half MB") << qint64(1572864) << "1.5";
        // 0.05 MB would be 52428.8 bytes, so 52428 is the last whole byte count that still rounds
        // down to 0.0.
        QTest::newRow("just under 0.05 MB") << qint64(52428) << "0.0";
        QTest::newRow("45.6 MB") << qint64(47815065) << "45.6";
        // There is no larger unit, so a gigabyte is written as 1024 megabytes.
        QTest::newRow("a GB") << qint64(1073741824) << "1024.0";
    }

    void mb() {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(UpdateCardFormat::_mb(bytes), expected);
    }

    void timeLeft_data() {
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<QString>("expected");
        QTest::newRow("59 s") << qint64(59) << "59 s";
        // The unit changes at exactly 60 s and again at exactly 3600 s.
        QTest::newRow("60 s") << qint64(60) << "1 min";
        QTest::newRow("89 s rounds down") << qint64(89) << "1 min";
        QTest::newRow("90 s rounds up") << qint64(90) << "2 min";
        // The unit is picked from the seconds before the division is rounded: 3599 is under an
        // hour, and 3599 / 60 = 59.98 rounds to 60 min, not 1 h.
        QTest::newRow("3599 s") << qint64(3599) << "60 min";
        QTest::newRow("3600 s") << qint64(3600) << "1 h";
        // 5400 / 3600 = 1.5, which rounds up to 2.
        QTest::newRow("5400 s, a half away from zero") << qint64(5400) << "2 h";
        QTest::newRow("nothing left") << qint64(0) << "0 s";
    }

    void timeLeft() {
        QFETCH(qint64, secondsLeft);
        QFETCH(QString, expected);
        // 1000 bytes a second, so the bytes left are the seconds times 1000.
        const qint64 total = 10'000'000;
        // The arguments are total, received and speed. For 90 s the received amount is 10000000 -
        // 90000 = 9910000, leaving 90000 bytes at 1000 a second. The longest row needs 5400000
        // bytes, so the received amount stays positive.
        QCOMPARE(UpdateCardFormat::_timeLeft(total, total - secondsLeft * 1000, 1000.0), expected);
    }

    void timeLeftRoundsTheSecondsFirst() {
        // 59.5 s left is rounded to 60 s, which is a minute.
        QCOMPARE(UpdateCardFormat::_timeLeft(119, 0, 2.0), QStringLiteral("1 min"));
        // Without a speed there is no estimate, and the text is empty rather than a division by
        // zero.
        QCOMPARE(UpdateCardFormat::_timeLeft(1000, 0, 0.0), QString());
    }

    void content_data() {
        QTest::addColumn<UpdateUiState>("state");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("closable");

        const QString en = QStringLiteral("en");
        const QString es = QStringLiteral("es");
        const QString mandatoryEn =
            QStringLiteral("This version is no longer supported. Update to keep connecting.");
        QTest::newRow("offer") << inPhase(UpdatePhase::available) << en
                               << "Version 1.0.4 is ready to install."
                               << "Update" << true;
        QTest::newRow("offer, Spanish")
            << inPhase(UpdatePhase::available) << es
            << QStringLiteral("La versión 1.0.4 está lista para instalar.") << "Actualizar" << true;
        QTest::newRow("mandatory offer")
            << inPhase(UpdatePhase::available, true) << en << mandatoryEn << "Update" << false;
        QTest::newRow("mandatory offer, Spanish")
            << inPhase(UpdatePhase::available, true) << es
            << QStringLiteral(
                   "Esta versión dejó de ser compatible. Actualiza para seguir conectándote.")
            << "Actualizar" << false;
        // After a declined or failed installer the offer is shown again; its error is not.
        QTest::newRow("ready to install after a failed run")
            << inPhase(UpdatePhase::readyToInstall)
                   .copyWith({.error = QStringLiteral("installer_failed_2")})
            << en << "Version 1.0.4 is ready to install."
            << "Install" << true;
        QTest::newRow("ready to install, Spanish")
            << inPhase(UpdatePhase::readyToInstall) << es
            << QStringLiteral("La versión 1.0.4 está lista para instalar.") << "Instalar" << true;
        // With no total there is no percentage to show, and a running download offers no action,
        // hence the empty label.
        QTest::newRow("size not reported")
            << downloading(4096, 0, 0) << en << QStringLiteral("Downloading…") << "" << true;
        // 1048576 / 4194304 = 0.25, shown as 25%. The Spanish row differs in the sign's spacing
        // too.
        QTest::newRow("size known") << downloading(1048576, 4194304, 1000) << en
                                    << QStringLiteral("Downloading… 25%") << "" << true;
        QTest::newRow("size known, Spanish") << downloading(1048576, 4194304, 1000) << es
                                             << QStringLiteral("Descargando… 25 %") << "" << true;
        QTest::newRow("installing") << inPhase(UpdatePhase::installing) << en
                                    << QStringLiteral("Installing…") << "" << true;
        QTest::newRow("failed") << inPhase(UpdatePhase::failed) << en
                                << "The update failed. Please try again."
                                << "Retry" << true;
        QTest::newRow("failed, Spanish")
            << inPhase(UpdatePhase::failed) << es
            << QStringLiteral("No se pudo actualizar. Inténtalo de nuevo.") << "Reintentar" << true;
        // A failure replaces the mandatory message, but the card still cannot be closed.
        QTest::newRow("failed, mandatory")
            << inPhase(UpdatePhase::failed, true) << en << "The update failed. Please try again."
            << "Retry" << false;
        // A default state has no offer, so the card has neither text nor action.
        QTest::newRow("nothing offered") << UpdateUiState{} << en << ""
                                         << "" << true;
    }

    void content() {
        QFETCH(UpdateUiState, state);
        QFETCH(QString, language);
        QFETCH(QString, message);
        QFETCH(QString, action);
        QFETCH(bool, closable);
        AppLocalizationsEn english;
        AppLocalizationsEs spanish;
        // The cast gives both branches the common base type, so the result refers to one of the
        // two local objects instead of a sliced copy. Both outlive the content built from them.
        const AppLocalizations& texts =
            language == QStringLiteral("es") ? static_cast<AppLocalizations&>(spanish) : english;

        const UpdateCardContent content = UpdateCardContent::of(state, texts);
        QCOMPARE(content.message, message);
        QCOMPARE(content.actionLabel, action);
        QCOMPARE(content.closable, closable);
        // These two flags follow from the phase alone, so they are derived here instead of being
        // repeated in every row.
        QCOMPARE(content.failed, state.phase == UpdatePhase::failed);
        QCOMPARE(content.showProgress, state.phase == UpdatePhase::downloading);
    }

    void progressLine_data() {
        QTest::addColumn<UpdateUiState>("state");
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("bar");
        QTest::addColumn<QString>("amounts");
        QTest::addColumn<QString>("timeLeft");
        const QString en = QStringLiteral("en");
        // A bar value of -1.0 means that no fraction is available: either nothing has arrived or
        // the size is unknown.
        QTest::newRow("nothing yet, size unknown") << downloading(0, 0, 0) << en << -1.0 << ""
                                                   << "";
        // The amounts appear as soon as the size is known, even while the bar has no fraction.
        QTest::newRow("nothing yet, size known")
            << downloading(0, 47815065, 0) << en << -1.0 << "0.0 / 45.6 MB"
            << "";
        QTest::newRow("under way, no speed yet") << downloading(12897485, 47815065, 0) << en
                                                 << 12897485.0 / 47815065.0 << "12.3 / 45.6 MB"
                                                 << "";
        // 47815065 - 12897485 = 34917580 bytes left; at 291000 a second that is 119.99 s, rounded
        // to 120 s and so 2 min.
        QTest::newRow("under way with a speed") << downloading(12897485, 47815065, 291000) << en
                                                << 12897485.0 / 47815065.0 << "12.3 / 45.6 MB"
                                                << "2 min left";
        QTest::newRow("under way with a speed, Spanish")
            << downloading(12897485, 47815065, 291000) << QStringLiteral("es")
            << 12897485.0 / 47815065.0 << "12.3 / 45.6 MB"
            << "Faltan 2 min";
        // A speed alone is not enough: without a total neither the amounts nor the time left can
        // be worked out.
        QTest::newRow("size unknown with a speed")
            << downloading(12897485, 0, 291000) << en << -1.0 << ""
            << "";
    }

    void progressLine() {
        QFETCH(UpdateUiState, state);
        QFETCH(QString, language);
        QFETCH(double, bar);
        QFETCH(QString, amounts);
        QFETCH(QString, timeLeft);
        AppLocalizationsEn english;
        AppLocalizationsEs spanish;
        const AppLocalizations& texts =
            language == QStringLiteral("es") ? static_cast<AppLocalizations&>(spanish) : english;

        const UpdateCardContent content = UpdateCardContent::of(state, texts);
        QCOMPARE(content.progressValue, bar);
        QCOMPARE(content.amounts, amounts);
        QCOMPARE(content.timeLeft, timeLeft);
    }
};

// The card content is plain data, so a core application without a display is enough.
QTEST_GUILESS_MAIN(UpdateCardTest)
#include "tst_update_card.moc"
