// The module's themed pieces shown in a real window under the Material style: the theme
// singleton QML sees, and the card, buttons, text field, brand mark and navigation bar drawn
// in the theme's colours and shapes, checked on a grab of the window. The grab is kept as a
// PNG in the build tree for a person to look at.

#include <QtQml/qqmlextensionplugin.h>

#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "core/theme.h"

// Refers to the statically linked plugin, so that the linker keeps it and `import Zemora` resolves
// in the scene below.
Q_IMPORT_QML_PLUGIN(ZemoraPlugin)

namespace {

// Tests find the pieces by objectName, so a renamed one breaks its lookups. The root item paints
// nothing, and the gaps between pieces show the window's page colour, which the checks outside
// rounded corners rely on. The navigation bar starts at 648 and is 72 high, ending exactly at the
// bottom edge, 720.
const QByteArray scene = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zemora

Item {
    property bool materialDark: Material.theme === Material.Dark

    width: 400
    height: 720

    ZemoraCard { objectName: "card"; x: 20; y: 20; width: 200; height: 120 }
    ZemoraFilledButton { objectName: "filled"; x: 20; y: 160; text: "Connect" }
    ZemoraFilledButton { objectName: "tonal"; x: 200; y: 160; text: "Update"; tonal: true }
    Column {
        objectName: "column"
        x: 20; y: 220; width: 360
        ZemoraOutlinedButton { objectName: "outlined"; text: "Log in" }
    }
    ZemoraTextField { objectName: "field"; x: 20; y: 300; width: 360; hint: "Account number" }
    ZemoraMark { objectName: "mark"; x: 20; y: 380; size: 120; color: ZemoraTheme.primary }
    ZemoraAppBar { objectName: "appBar"; x: 160; y: 380; width: 240; title: "Devices" }
    ZemoraNavigationBar {
        objectName: "navigation"
        x: 0; y: 648; width: 400
        destinations: [
            ZemoraNavigationDestination { label: "Home" },
            ZemoraNavigationDestination { label: "Servers" },
            ZemoraNavigationDestination { label: "Account" }
        ]
    }
}
)";

// Each channel may differ by up to and including the tolerance; 0 asks for an exact match. Alpha
// is not compared.
bool near(QColor actual, QColor expected, int tolerance) {
    return qAbs(actual.red() - expected.red()) <= tolerance &&
           qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance;
}

// `over` drawn with its own opacity on the opaque `under`.
QColor blended(QColor over, QColor under) {
    // For example, white at opacity 0.25 over black gives 0.25 in each channel. The result is
    // always opaque, like a pixel of the grabbed window.
    const qreal a = over.alphaF();
    return QColor::fromRgbF(over.redF() * a + under.redF() * (1 - a),
                            over.greenF() * a + under.greenF() * (1 - a),
                            over.blueF() * a + under.blueF() * (1 - a));
}

// Searches depth first through the visual children, so the first match in that order wins. The
// root itself is not tested, and null means that no item below it has the name.
QQuickItem* findByAccessibleName(QQuickItem* root, const QString& name) {
    for (QQuickItem* child : root->childItems()) {
        // Not every item has an accessible interface, so the pointer is tested before its name is
        // read.
        if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(child);
            accessible && accessible->text(QAccessible::Name) == name) {
            return child;
        }
        if (QQuickItem* found = findByAccessibleName(child, name)) {
            return found;
        }
    }
    return nullptr;
}

QQuickItem* findIndicator(QQuickItem* destination) {
    // The search starts at one destination because every destination has an indicator of the same
    // object name; from the bar it would find just one of them.
    return destination->findChild<QQuickItem*>(u"indicator"_qs);
}

}  // namespace

// All tests share one window and one scene and run in the order they are declared. A test that
// changes a piece puts it back, except that the navigation bar stays on its second destination,
// which is how the picture at the end shows it.
class ThemeComponentsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Switched on before the scene is created, since later tests look items up by their
        // accessible names.
        QAccessible::setActive(true);
        QQmlComponent component(&engine_);
        component.setData(scene, QUrl());
        QObject* created = component.create();
        QVERIFY2(created, qPrintable(component.errorString()));
        // The cast gives null when the root object is not a visual item, which the next check
        // catches.
        root_.reset(qobject_cast<QQuickItem*>(created));
        QVERIFY(root_);
        // This only places the scene in the window; root_ still owns the item.
        root_->setParentItem(window_.contentItem());
        window_.resize(int(root_->width()), int(root_->height()));
        window_.setColor(theme_->pageBackground());
        window_.show();
        // Pixels are read from grabs of this window, so no test may run before it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&window_));
    }

    void qmlSeesTheDarkTheme() {
        QQmlComponent component(&engine_);
        component.setData(
            "import QtQuick\nimport Zemora\nQtObject {\n"
            "  property bool dark: ZemoraTheme.isDark\n"
            "  property color surface: ZemoraTheme.surface\n"
            "  property real cardRadius: ZemoraTheme.cardRadius\n}",
            QUrl());
        std::unique_ptr<QObject> probe(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));
        QCOMPARE(probe->property("dark").toBool(), true);
        // The value is in ARGB order: opaque, red 0x0B, green 0x12, blue 0x10.
        QCOMPARE(probe->property("surface").value<QColor>().rgba(), 0xFF0B1210u);
        QCOMPARE(probe->property("cardRadius").toReal(), 20.0);
    }

    // The module pins the controls to the dark Material style.
    void controlsAreDarkMaterial() {
        QCOMPARE(QQuickStyle::name(), u"Material"_qs);
        QVERIFY(root_->property("materialDark").toBool());
    }

    void drawnInTheThemesShapes_data() {
        QTest::addColumn<QString>("item");
        // Where to look: a fraction of the item's size plus an offset in pixels.
        QTest::addColumn<QPointF>("fraction");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<int>("tolerance");
        const std::unique_ptr<ZemoraTheme> theme = ZemoraTheme::dark();
        const QColor page = theme->pageBackground();
        // Without a tolerance the row demands the exact colour. The border row passes 12, because
        // a thin line can be mixed with the colours beside it.
        const auto row = [](const char* name, const char* item, QPointF fraction, QPointF offset,
                            QColor expected, int tolerance = 0) {
            QTest::newRow(name) << QString::fromLatin1(item) << fraction << offset << expected
                                << tolerance;
        };
        // With a corner radius of 20 the corner's circle is centred at (20, 20). The point (1, 1)
        // is about 26.9 away from it, outside the circle, so the page must show.
        row("card: outside its rounded corner", "card", {0, 0}, {1, 1}, page);
        row("card: centre", "card", {0.5, 0.5}, {0, 0}, theme->cardColor());
        // Just as close to the left edge as the corner row, but at half height, where the edge is
        // straight and the point lies inside the card.
        row("card: along its straight edge", "card", {0, 0.5}, {1, 0}, theme->cardColor());
        row("filled button: outside its rounded corner", "filled", {0, 0}, {1, 1}, page);
        // Taken 4 pixels in from the edge and not at the centre, where the label could be hit.
        row("filled button: inside its edge", "filled", {0, 0.5}, {4, 0}, theme->primary());
        row("tonal button: inside its edge", "tonal", {0, 0.5}, {4, 0},
            theme->secondaryContainer());
        row("outlined button: its border", "outlined", {0.5, 0}, {0, 0},
            theme->outlinedButtonBorderColor(), 12);
        row("outlined button: no fill", "outlined", {0, 0.5}, {8, 0}, page);
        // The same point on the left edge is read again in fieldHintGoesOnceSomethingIsTyped()
        // once the field has the focus, and must then have the border colour.
        row("text field at rest: no border", "field", {0, 0.5}, {0, 0},
            theme->textFieldFillColor());
        row("text field: outside its rounded corner", "field", {0, 0}, {1, 1}, page);
        row("app bar: no fill", "appBar", {0, 0}, {60, 4}, page);
        // The mark's design grid scaled to 120: (60, 180) in the left piece, (92, 96) in the
        // notch, (120, 40) in the gap.
        row("mark: left piece", "mark", {0, 0}, {30, 90}, theme->primary());
        // At size 120 one item pixel stands for two grid units, so grid point (92, 96) is read at
        // (46, 48).
        row("mark: notch", "mark", {0, 0}, {46, 48}, page);
        row("mark: gap", "mark", {0, 0}, {60, 20}, page);
        row("navigation bar: background", "navigation", {0, 0}, {2, 2},
            theme->navigationBarBackground());
    }

    void drawnInTheThemesShapes() {
        QFETCH(QString, item);
        QFETCH(QPointF, fraction);
        QFETCH(QPointF, offset);
        QFETCH(QColor, expected);
        QFETCH(int, tolerance);
        QQuickItem* target = root_->findChild<QQuickItem*>(item);
        QVERIFY(target);
        // For the centre of the card, 200 by 120, this gives (100, 60). With the card at (20, 20),
        // mapToScene() turns that into (120, 80).
        const QPointF local(fraction.x() * target->width() + offset.x(),
                            fraction.y() * target->height() + offset.y());
        const QColor actual = pixelAt(target->mapToScene(local));
        QVERIFY2(near(actual, expected, tolerance),
                 qPrintable(actual.name() + u" instead of "_qs + expected.name()));
    }

    void outlinedButtonTakesTheFullWidth() {
        QQuickItem* button = root_->findChild<QQuickItem*>(u"outlined"_qs);
        QQuickItem* column = root_->findChild<QQuickItem*>(u"column"_qs);
        // The scene gives the button no width of its own, so the 360 of the column has to come
        // from the button's own sizing.
        QCOMPARE(button->width(), column->width());
        QVERIFY(button->height() >= 52);
    }

    // The Material style writes button labels in capitals; the app's buttons keep the case of
    // their text.
    void buttonLabelsKeepTheirCase() {
        for (const QString& name : {u"filled"_qs, u"tonal"_qs, u"outlined"_qs}) {
            const QQuickItem* button = root_->findChild<QQuickItem*>(name);
            // Capitals are a setting of the font and leave the text property as it was, so it is
            // the font that must be checked.
            QCOMPARE(button->property("font").value<QFont>().capitalization(), QFont::MixedCase);
        }
    }

    // While busy the label gives way to a progress indicator and the button keeps its size.
    void busyFilledButtonKeepsItsSize() {
        QQuickItem* button = root_->findChild<QQuickItem*>(u"filled"_qs);
        // Measured before the button turns busy, as the size to compare with.
        const QSizeF idle = button->size();

        button->setProperty("busy", true);
        QCOMPARE(button->size(), idle);
        QQuickItem* label = button->property("contentItem").value<QQuickItem*>();
        // The label is made transparent through its colour and is not hidden. Hiding it would also
        // hide the indicator, which is its child.
        QCOMPARE(label->property("color").value<QColor>().alpha(), 0);
        QQuickItem* indicator = nullptr;
        for (QQuickItem* child : label->childItems()) {
            // Matched by class name, which also accepts types derived from it in QML.
            if (child->inherits("QQuickBusyIndicator")) {
                indicator = child;
            }
        }
        QVERIFY(indicator && indicator->isVisible());
        // The small progress indicator of the account screens: 22 by 22.
        QCOMPARE(indicator->size(), QSizeF(22, 22));

        button->setProperty("busy", false);
        QCOMPARE(label->property("color").value<QColor>(), theme_->onPrimary());
        // The same indicator object is asked again, so it has to be hidden when the button is idle
        // and not destroyed.
        QVERIFY(!indicator->isVisible());
    }

    // The hint stays inside the empty field, also while it has the focus, and goes once
    // something is typed; the focused field has the primary border.
    void fieldHintGoesOnceSomethingIsTyped() {
        QQuickItem* field = root_->findChild<QQuickItem*>(u"field"_qs);
        // The hint text doubles as the accessible name, and the lookup must lead to the field
        // itself, not to the item that draws the hint.
        QCOMPARE(findByAccessibleName(root_.get(), u"Account number"_qs), field);
        QQuickItem* hint = hintOf(field);
        QVERIFY(hint);
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->property("font").value<QFont>().pixelSize(),
                 theme_->bodyMedium().pixelSize());
        const qreal middle = field->height() / 2;
        QVERIFY(qAbs(hint->y() + hint->height() / 2 - middle) <= 1);

        field->forceActiveFocus();
        QVERIFY(hint->isVisible());
        const QColor edge = pixelAt(field->mapToScene(QPointF(0, middle)));
        QVERIFY2(near(edge, theme_->textFieldFocusedBorderColor(), 12), qPrintable(edge.name()));

        // The key is sent to the window and reaches the field only because the field has the
        // active focus.
        QTest::keyClick(&window_, Qt::Key_1);
        QCOMPARE(field->property("text").toString(), u"1"_qs);
        QVERIFY(!hint->isVisible());
        // Taking the focus away shows that it is the typed text that keeps the hint hidden.
        root_->forceActiveFocus();
        QVERIFY(!hint->isVisible());
        // Emptying the field brings the hint back and leaves the field as it was for the picture.
        field->setProperty("text", QString());
        QVERIFY(hint->isVisible());
    }

    void navigationBarMovesItsIndicatorToTheChosenDestination() {
        QQuickItem* bar = root_->findChild<QQuickItem*>(u"navigation"_qs);
        QCOMPARE(bar->height(), 72.0);
        QQuickItem* home = findByAccessibleName(bar, u"Home"_qs);
        QQuickItem* servers = findByAccessibleName(bar, u"Servers"_qs);
        QVERIFY(home && servers);
        // The indicator's colour is laid over the bar with its own opacity, so the pixel to expect
        // is the mixture. The tolerance of 2 used with it leaves room for rounding, while the bare
        // background is compared exactly.
        const QColor selected =
            blended(theme_->navigationBarIndicatorColor(), theme_->navigationBarBackground());
        QVERIFY(near(indicatorPixel(home), selected, 2));
        QVERIFY(near(indicatorPixel(servers), theme_->navigationBarBackground(), 0));

        // The bar is defined in QML and has no C++ signal to point to, so the signal is named by
        // its text signature.
        QSignalSpy activated(bar, SIGNAL(activated(int)));
        QTest::mouseClick(&window_, Qt::LeftButton, {},
                          servers->mapToScene({servers->width() / 2, 20}).toPoint());
        QCOMPARE(activated.size(), 1);
        // Indexes count from zero, so 1 is "Servers", the second destination.
        QCOMPARE(activated.first().first().toInt(), 1);
        QCOMPARE(bar->property("currentIndex").toInt(), 1);
        // Polled, because the indicator need not have reached its final look in the first grab
        // after the click.
        QTRY_VERIFY(near(indicatorPixel(servers), selected, 2));
        QVERIFY(near(indicatorPixel(home), theme_->navigationBarBackground(), 0));
    }

    void markTakesANewColour() {
        QQuickItem* mark = root_->findChild<QQuickItem*>(u"mark"_qs);
        QCOMPARE(mark->implicitWidth(), 120.0);
        QCOMPARE(mark->implicitHeight(), 120.0);
        mark->setProperty("color", theme_->error());
        QTRY_VERIFY(near(pixelAt(mark->mapToScene({30, 90})), theme_->error(), 0));
        // The colour is put back so that the closing picture shows the mark in its usual colour.
        mark->setProperty("color", theme_->primary());
        QTRY_VERIFY(near(pixelAt(mark->mapToScene({30, 90})), theme_->primary(), 0));
    }

    void cleanupTestCase() {
        // A picture of the pieces for a person to look at.
        QDir().mkpath(QStringLiteral(ZEMORA_SCREENSHOT_DIR));
        const QString file = QStringLiteral(ZEMORA_SCREENSHOT_DIR "/theme_components.png");
        QVERIFY2(window_.grabWindow().save(file), qPrintable(file));
    }

private:
    QColor pixelAt(QPointF scenePoint) {
        // Every call grabs the window anew, so polling checks see the current state and not an
        // earlier picture.
        const QImage image = window_.grabWindow();
        const qreal ratio = image.devicePixelRatio();
        // The grab is in device pixels, the point in scene units: at a ratio of 2, (120, 80) is
        // read at (240, 160).
        return image.pixelColor((scenePoint * ratio).toPoint());
    }

    QColor indicatorPixel(QQuickItem* destination) {
        QQuickItem* indicator = findIndicator(destination);
        // Read near the left end at half height, away from the centre, where something may be
        // drawn over the indicator.
        return pixelAt(indicator->mapToScene({4, indicator->height() / 2}));
    }

    static QQuickItem* hintOf(QQuickItem* field) {
        return field->findChild<QQuickItem*>(u"hint"_qs);
    }

    // Members are destroyed from last to first, so the scene in root_ goes before the window that
    // shows it and the engine that made it.
    QQmlEngine engine_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> root_;
    // An instance apart from the singleton that QML uses, holding the expected colours; the
    // comparisons rest on both carrying the same dark values.
    std::unique_ptr<ZemoraTheme> theme_ = ZemoraTheme::dark();
};

QTEST_MAIN(ThemeComponentsTest)
#include "tst_theme_components.moc"
