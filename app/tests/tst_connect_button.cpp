// The connect button in a real window under the Material style: what it is called and how it
// is drawn in each stage, taps by mouse and keyboard, taps ignored while busy, a press dragged
// away, the press scale, the turning arc and the breathing glow. Each stage's grab is kept
// as a PNG in the build tree for a person to look at.

#include <QtQml/qqmlextensionplugin.h>

#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "core/theme.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "vpn/vpn_stage.h"

Q_IMPORT_QML_PLUGIN(ZemoraPlugin)

Q_DECLARE_METATYPE(VpnStage)

namespace {

const QByteArray scene = R"(
import QtQuick
import Zemora

Item {
    width: 320
    height: 320
    property alias button: button
    property alias texts: button.texts

    ConnectButton {
        id: button
        objectName: "connectButton"
        anchors.centerIn: parent
        texts: null
    }
}
)";

bool near(QColor actual, QColor expected, int tolerance) {
    return qAbs(actual.red() - expected.red()) <= tolerance &&
           qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance;
}

QColor blended(QColor over, QColor under) {
    const qreal a = over.alphaF();
    return QColor::fromRgbF(over.redF() * a + under.redF() * (1 - a),
                            over.greenF() * a + under.greenF() * (1 - a),
                            over.blueF() * a + under.blueF() * (1 - a));
}

}  // namespace

class ConnectButtonTest : public QObject {
    Q_OBJECT

private:
    QQmlEngine engine_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> root_;
    QQuickItem* button_ = nullptr;
    QQuickItem* disc_ = nullptr;
    AppLocalizationsEn english_;
    AppLocalizationsEs spanish_;
    const std::unique_ptr<ZemoraTheme> theme_ = ZemoraTheme::dark();

    void setStage(VpnStage stage) {
        QVERIFY(button_->setProperty("stage", QVariant::fromValue(stage)));
        QCOMPARE(button_->property("stage").value<VpnStage>(), stage);
    }
    QPoint centre() const {
        return button_->mapToScene(QPointF(button_->width() / 2, button_->height() / 2)).toPoint();
    }
    QColor pixelAt(QPointF scenePoint) {
        const QImage image = window_.grabWindow();
        const qreal ratio = window_.devicePixelRatio();
        return image.pixelColor((scenePoint * ratio).toPoint());
    }
    void screenshot(const QString& name) {
        const QString folder = QStringLiteral(ZEMORA_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        QVERIFY(window_.grabWindow().save(folder + u"/connect_button_"_qs + name + u".png"_qs));
    }
    qreal discScale() const { return disc_->scale(); }

private slots:
    void initTestCase() {
        QAccessible::setActive(true);
        QQmlComponent component(&engine_);
        component.setData(scene, QUrl());
        QObject* created = component.createWithInitialProperties(
            {{u"texts"_qs, QVariant::fromValue<QObject*>(&english_)}});
        QVERIFY2(created, qPrintable(component.errorString()));
        root_.reset(qobject_cast<QQuickItem*>(created));
        QVERIFY(root_);
        button_ = root_->findChild<QQuickItem*>(u"connectButton"_qs);
        disc_ = root_->findChild<QQuickItem*>(u"connectDisc"_qs);
        QVERIFY(button_ && disc_);
        root_->setParentItem(window_.contentItem());
        window_.resize(int(root_->width()), int(root_->height()));
        window_.setColor(theme_->surface());
        window_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window_));
    }

    void init() {
        button_->setFocus(false);
        root_->setProperty("texts", QVariant::fromValue<QObject*>(&english_));
        setStage(VpnStage::disconnected);
        QTRY_COMPARE(discScale(), 1.0);
    }

    void stages_data() {
        QTest::addColumn<VpnStage>("stage");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spanishName");
        QTest::addColumn<bool>("takesTaps");
        QTest::addColumn<bool>("arc");
        QTest::addColumn<bool>("glow");
        // The disc's colour left of the symbol, blended on the page.
        QTest::addColumn<QColor>("face");
        const ColorScheme& s = ZemoraTheme::darkScheme();
        const QColor tint = [&] {
            QColor c = s.tertiary;
            c.setAlphaF(0.14f);
            return blended(c, s.surface);
        }();
        const auto row = [](VpnStage stage, const char* name, const char* spanish, bool taps,
                            bool arc, bool glow, QColor face) {
            QTest::newRow(qPrintable(vpnStageName(stage)))
                << stage << QString::fromLatin1(name) << QString::fromLatin1(spanish) << taps << arc
                << glow << face;
        };
        row(VpnStage::disconnected, "connect", "conectar", true, false, false,
            s.surfaceContainerHigh);
        row(VpnStage::connecting, "connect", "conectar", false, true, false,
            s.surfaceContainerHigh);
        row(VpnStage::verifying, "disconnect", "desconectar", true, false, false, tint);
        row(VpnStage::connected, "disconnect", "desconectar", true, false, true, QColor());
        row(VpnStage::noInternet, "disconnect", "desconectar", true, false, false, tint);
        row(VpnStage::disconnecting, "connect", "conectar", false, true, false,
            s.surfaceContainerHigh);
        row(VpnStage::error, "connect", "conectar", true, false, false, s.surfaceContainerHigh);
    }

    void stages() {
        QFETCH(VpnStage, stage);
        QFETCH(QString, name);
        QFETCH(QString, spanishName);
        QFETCH(bool, takesTaps);
        QFETCH(bool, arc);
        QFETCH(bool, glow);
        QFETCH(QColor, face);
        setStage(stage);
        QSignalSpy taps(button_, SIGNAL(tapped()));

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button_);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), name);

        QQuickItem* arcItem = root_->findChild<QQuickItem*>(u"connectArc"_qs);
        QQuickItem* glowItem = root_->findChild<QQuickItem*>(u"connectGlow"_qs);
        QCOMPARE(arcItem->isVisible(), arc);
        QCOMPARE(glowItem->isVisible(), glow);
        if (arc) {
            // The arc turns (on the render thread): two grabs a moment apart differ.
            const QImage before = window_.grabWindow();
            QTest::qWait(200);
            QVERIFY(window_.grabWindow() != before);
        }
        if (glow) {
            QObject* model = button_->property("model").value<QObject*>();
            const double before = model->property("breath").toDouble();
            QTRY_VERIFY(model->property("breath").toDouble() != before);
        }
        QTest::qWait(120);
        if (face.isValid()) {
            const QPointF left = button_->mapToScene(QPointF(30, 110));
            const QColor actual = pixelAt(left);
            QVERIFY2(near(actual, face, 3),
                     qPrintable(actual.name() + u" instead of "_qs + face.name()));
        }
        screenshot(vpnStageName(stage));

        // Pressed and held: the disc shrinks, unless busy.
        QTest::mousePress(&window_, Qt::LeftButton, {}, centre());
        QTest::qWait(450);
        QCOMPARE(discScale(), takesTaps ? 0.93 : 1.0);
        QTest::mouseRelease(&window_, Qt::LeftButton, {}, centre());
        QCOMPARE(taps.size(), takesTaps ? 1 : 0);
        QTRY_COMPARE(discScale(), 1.0);

        // The keyboard and the accessibility action work the same way.
        button_->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&window_, Qt::Key_Space);
        QTest::keyClick(&window_, Qt::Key_Return);
        QCOMPARE(taps.size(), takesTaps ? 3 : 0);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(taps.size(), takesTaps ? 4 : 0);

        root_->setProperty("texts", QVariant::fromValue<QObject*>(&spanish_));
        QCOMPARE(accessible->text(QAccessible::Name), spanishName);
    }

    // The ring shows for keyboard focus only: not when a screen or a click gives the button
    // the focus.
    void focusRingOnlyForTheKeyboard_data() {
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::addColumn<bool>("ring");
        QTest::newRow("Tab") << Qt::TabFocusReason << true;
        QTest::newRow("Shift+Tab") << Qt::BacktabFocusReason << true;
        QTest::newRow("a shortcut") << Qt::ShortcutFocusReason << true;
        QTest::newRow("given by the screen") << Qt::OtherFocusReason << false;
        QTest::newRow("a click") << Qt::MouseFocusReason << false;
    }

    void focusRingOnlyForTheKeyboard() {
        QFETCH(Qt::FocusReason, reason);
        QFETCH(bool, ring);
        QQuickItem* focusRing = button_->findChild<QQuickItem*>(u"focusRing"_qs);
        QVERIFY(focusRing);
        QVERIFY(!focusRing->isVisible());
        button_->forceActiveFocus(reason);
        QVERIFY(button_->hasActiveFocus());
        QCOMPARE(focusRing->isVisible(), ring);
        button_->setFocus(false);
        QVERIFY(!focusRing->isVisible());
    }

    // The scale springs past its target before settling.
    void pressScaleOvershoots() {
        QTest::mousePress(&window_, Qt::LeftButton, {}, centre());
        qreal smallest = 1;
        for (int i = 0; i < 40; ++i) {
            QTest::qWait(10);
            smallest = qMin(smallest, discScale());
        }
        QVERIFY2(smallest < 0.93 - 0.003, qPrintable(QString::number(smallest)));
        QTRY_COMPARE(discScale(), 0.93);
        QTest::mouseRelease(&window_, Qt::LeftButton, {}, centre());
    }

    void pressDraggedAwayDoesNotTap() {
        QSignalSpy taps(button_, SIGNAL(tapped()));
        QTest::mousePress(&window_, Qt::LeftButton, {}, centre());
        QTRY_COMPARE(discScale(), 0.93);
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(&window_, centre() + QPoint(0, step * 14));
        }
        QTRY_COMPARE(discScale(), 1.0);
        QTest::mouseRelease(&window_, Qt::LeftButton, {}, centre() + QPoint(0, 140));
        QCOMPARE(taps.size(), 0);
    }

    // A tap that comes after the stage went busy is not taken.
    void pressThatTurnsBusyDoesNotTap() {
        QSignalSpy taps(button_, SIGNAL(tapped()));
        QTest::mousePress(&window_, Qt::LeftButton, {}, centre());
        setStage(VpnStage::connecting);
        QTest::mouseRelease(&window_, Qt::LeftButton, {}, centre());
        QCOMPARE(taps.size(), 0);
        QTRY_COMPARE(discScale(), 1.0);
    }

    // While connected only the glow follows the breath, ten steps a second: the disc's colours,
    // the scale wrapper and the tap handling are not touched from step to step.
    void breathingChangesOnlyTheGlow() {
        // The previous case's press may still be springing back: wait for a still window.
        QSignalSpy settling(&window_, &QQuickWindow::frameSwapped);
        for (int round = 0; round < 20; ++round) {
            settling.clear();
            QTest::qWait(150);
            if (settling.isEmpty()) {
                break;
            }
        }
        QVERIFY(settling.isEmpty());
        setStage(VpnStage::connected);
        QObject* model = button_->property("model").value<QObject*>();
        QSignalSpy look(model, SIGNAL(lookChanged()));
        QSignalSpy glow(model, SIGNAL(glowChanged()));
        QSignalSpy scale(disc_, SIGNAL(scaleChanged()));
        QSignalSpy frames(&window_, &QQuickWindow::frameSwapped);
        QTest::qWait(1000);
        // A step every 100 ms, and a frame for each step, not one on every display refresh
        // (which would be 60 or more). The change of stage draws a frame or two of its own, and
        // on a loaded machine the frame of a step may come apart from that of the change.
        const QString counts =
            QStringLiteral("%1 glow changes, %2 frames").arg(glow.size()).arg(frames.size());
        QVERIFY2(glow.size() >= 8 && glow.size() <= 11, qPrintable(counts));
        QVERIFY2(frames.size() >= 8 && frames.size() <= glow.size() + 4, qPrintable(counts));
        QCOMPARE(look.size(), 0);
        QCOMPARE(scale.size(), 0);
    }

    // Connecting to connected: the arc goes and the glow starts; connected to disconnecting:
    // the glow goes and the arc is back in the primary colour.
    void stageChangesSwapTheArcAndTheGlow() {
        QQuickItem* arc = root_->findChild<QQuickItem*>(u"connectArc"_qs);
        QQuickItem* glow = root_->findChild<QQuickItem*>(u"connectGlow"_qs);
        QObject* model = button_->property("model").value<QObject*>();
        setStage(VpnStage::connecting);
        QVERIFY(arc->isVisible() && !glow->isVisible());
        setStage(VpnStage::connected);
        QVERIFY(!arc->isVisible() && glow->isVisible());
        setStage(VpnStage::disconnecting);
        QVERIFY(arc->isVisible() && !glow->isVisible());
        QCOMPARE(model->property("accentColor").value<QColor>(), theme_->primary());
    }
};

QTEST_MAIN(ConnectButtonTest)
#include "tst_connect_button.moc"
