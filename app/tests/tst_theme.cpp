// The app's two themes: the dark scheme's hand-tuned roles over the seed's, the light scheme
// as the seed gives it, every role present in both, and the shapes and text styles both share.

#include <QFont>
#include <QMetaProperty>
#include <QTest>
#include <cmath>
#include <memory>

#include "core/theme.h"
#include "core/theme_seed_schemes.h"

namespace {

// The dark scheme's own values; every other role is the seed's.
const QMap<QByteArray, QRgb> darkOverrides = {
    {"primary", 0xFF2DD4BF},
    {"onPrimary", 0xFF04211D},
    {"surface", 0xFF0B1210},
    {"surfaceContainerLowest", 0xFF080E0C},
    {"surfaceContainerLow", 0xFF101917},
    {"surfaceContainer", 0xFF131E1B},
    {"surfaceContainerHigh", 0xFF182521},
    {"surfaceContainerHighest", 0xFF1E2E29},
    {"outlineVariant", 0xFF2A3934},
};

// Every role of a material colour scheme, each a colour property of the theme.
const char* const schemeRoles[] = {
    "primary",
    "onPrimary",
    "primaryContainer",
    "onPrimaryContainer",
    "primaryFixed",
    "primaryFixedDim",
    "onPrimaryFixed",
    "onPrimaryFixedVariant",
    "secondary",
    "onSecondary",
    "secondaryContainer",
    "onSecondaryContainer",
    "secondaryFixed",
    "secondaryFixedDim",
    "onSecondaryFixed",
    "onSecondaryFixedVariant",
    "tertiary",
    "onTertiary",
    "tertiaryContainer",
    "onTertiaryContainer",
    "tertiaryFixed",
    "tertiaryFixedDim",
    "onTertiaryFixed",
    "onTertiaryFixedVariant",
    "error",
    "onError",
    "errorContainer",
    "onErrorContainer",
    "background",
    "onBackground",
    "surface",
    "onSurface",
    "surfaceVariant",
    "onSurfaceVariant",
    "surfaceDim",
    "surfaceBright",
    "surfaceContainerLowest",
    "surfaceContainerLow",
    "surfaceContainer",
    "surfaceContainerHigh",
    "surfaceContainerHighest",
    "outline",
    "outlineVariant",
    "shadow",
    "scrim",
    "inverseSurface",
    "onInverseSurface",
    "inversePrimary",
    "surfaceTint",
};

// Turns the role names into meta-properties, so one list can be read from two theme objects side
// by side. The lookup goes through the static meta-object and needs no theme instance. A name with
// no property is left out of the result, so a comparison over this list says nothing about missing
// roles.
QList<QMetaProperty> colourRoles() {
    const QMetaObject& meta = ZemoraTheme::staticMetaObject;
    QList<QMetaProperty> roles;
    for (const char* name : schemeRoles) {
        // A missing role fails everyRoleIsSet.
        if (const int index = meta.indexOfProperty(name); index >= 0) {
            roles.append(meta.property(index));
        }
    }
    return roles;
}

// An unknown name yields an invalid variant and from it an invalid QColor, which reads as black. A
// mistyped role therefore shows up as a wrong colour in the caller's comparison, not as an error
// here.
QColor colourOf(const ZemoraTheme& theme, const char* name) {
    return theme.property(name).value<QColor>();
}

// Any name other than "dark" gives the light theme, so a mistyped theme in a data row would
// quietly test the light one. Each call builds a new theme that the caller owns.
std::unique_ptr<ZemoraTheme> themeNamed(const QString& name) {
    return name == u"dark" ? ZemoraTheme::dark() : ZemoraTheme::light();
}

}  // namespace

// The slots share no state: each builds the themes it needs, so they can run alone or in any
// order. Where a slot has a twin ending in _data, Qt Test runs the slot once per row of that
// table, and the column names and types must match the QFETCH lines.
class ThemeTest : public QObject {
    Q_OBJECT

private slots:
    void everyRoleIsSet_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << u"light"_qs;
        QTest::newRow("dark") << u"dark"_qs;
    }

    void everyRoleIsSet() {
        QFETCH(QString, theme);
        const std::unique_ptr<ZemoraTheme> zemora = themeNamed(theme);
        // Walks the names themselves and not colourRoles(), because that list has already dropped
        // the names that have no property.
        for (const char* name : schemeRoles) {
            const QVariant value = zemora->property(name);
            // The stored type is checked before the conversion: value<QColor>() on a missing
            // property, or on one of another type, would still return some colour.
            QVERIFY2(value.metaType() == QMetaType::fromType<QColor>(), name);
            const QColor colour = value.value<QColor>();
            QVERIFY2(colour.isValid(), name);
            // A role has to be fully opaque. Translucent colours, such as the navigation bar's
            // indicator, are separate properties derived from a role.
            QVERIFY2(colour.alpha() == 255, name);
        }
    }

    // Builds a second theme from the untouched seed scheme and compares role by role. This catches
    // both an override that was lost and a role that was changed without being listed in
    // darkOverrides.
    void darkSchemeIsTheSeedsWithTheAppsOwnRoles() {
        const std::unique_ptr<ZemoraTheme> dark = ZemoraTheme::dark();
        const std::unique_ptr<ZemoraTheme> seed = ZemoraTheme::base(seedDarkScheme());
        QVERIFY(dark->isDark());
        for (const QMetaProperty& role : colourRoles()) {
            // Compared as 8-bit QRgb values, since QColor's own equality also looks at the colour
            // model and at its 16-bit channels.
            const QRgb actual = role.read(dark.get()).value<QColor>().rgba();
            // For "primary" the table gives 0xFF2DD4BF; "secondary" is not in the table, so the
            // seed theme's value is expected. An override whose name is not in schemeRoles would
            // never be reached by this loop.
            const QRgb expected = darkOverrides.contains(role.name())
                                      ? darkOverrides.value(role.name())
                                      : role.read(seed.get()).value<QColor>().rgba();
            QVERIFY2(actual == expected, role.name());
        }
    }

    void seedDerivedRoles_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QRgb>("expected");
        // Values of the tonal-spot rules for the brand colour, as the reference
        // implementation computes them.
        QTest::newRow("light primary") << u"light"_qs << QByteArray("primary") << 0xFF006B5Fu;
        QTest::newRow("light surface") << u"light"_qs << QByteArray("surface") << 0xFFF4FBF8u;
        QTest::newRow("light error") << u"light"_qs << QByteArray("error") << 0xFFBA1A1Au;
        // The dark rows use roles that darkOverrides does not list. For an overridden role such as
        // "primary" the dark theme holds the app's own value, not the one derived from the seed.
        QTest::newRow("dark onSurface") << u"dark"_qs << QByteArray("onSurface") << 0xFFDDE4E1u;
        QTest::newRow("dark error") << u"dark"_qs << QByteArray("error") << 0xFFFFB4ABu;
        QTest::newRow("dark secondary") << u"dark"_qs << QByteArray("secondary") << 0xFFB1CCC6u;
    }

    void seedDerivedRoles() {
        QFETCH(QString, theme);
        QFETCH(QByteArray, role);
        QFETCH(QRgb, expected);
        // The temporary theme lives until the end of this statement, and colourOf returns its
        // colour by value, so nothing outlives the theme it came from.
        QCOMPARE(colourOf(*themeNamed(theme), role.constData()).rgba(), expected);
    }

    void textRolesAreReadableOnTheirGround_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("ground");
        for (const QString& theme : {u"light"_qs, u"dark"_qs}) {
            // Three pairs for each of two themes give six rows, named like "dark onPrimary on
            // primary".
            for (const auto& [text, ground] :
                 {std::pair{"onSurface", "surface"}, std::pair{"onPrimary", "primary"},
                  std::pair{"onError", "error"}}) {
                QTest::addRow("%s %s on %s", qPrintable(theme), text, ground)
                    << theme << QByteArray(text) << QByteArray(ground);
            }
        }
    }

    // Body text needs a contrast ratio of at least 4.5 to its background to stay legible.
    void textRolesAreReadableOnTheirGround() {
        QFETCH(QString, theme);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, ground);
        const std::unique_ptr<ZemoraTheme> scheme = themeNamed(theme);
        // Relative luminance as the web accessibility guidelines define it: each channel is made
        // linear, then weighted by how bright the eye finds it. The weights add up to 1, so black
        // gives 0 and white gives 1.
        const auto luminance = [](const QColor& colour) {
            const auto linear = [](double channel) {
                // Very dark channels lie on a straight piece of the curve, the others on a power
                // curve. A channel of 0.5 becomes (0.555 / 1.055)^2.4, about 0.21.
                return channel <= 0.03928 ? channel / 12.92
                                          : std::pow((channel + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
                   0.0722 * linear(colour.blueF());
        };
        const double a = luminance(colourOf(*scheme, text.constData()));
        const double b = luminance(colourOf(*scheme, ground.constData()));
        // Putting the lighter colour on top makes the ratio at least 1 whichever of the two is the
        // text, and the 0.05 keeps a black ground from dividing by zero. Equal colours give 1,
        // black and white 21. The dark theme's onPrimary on primary has luminances of about 0.012
        // and 0.514, so 0.564 / 0.062, about 9.1.
        const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
    }

    void sharedShapes_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("expected");
        // Both themes get the same expected values, so a property that is meant to differ between
        // light and dark does not belong in this table.
        for (const QString& theme : {u"light"_qs, u"dark"_qs}) {
            const auto row = [&](const char* property, QVariant expected) {
                QTest::addRow("%s %s", qPrintable(theme), property)
                    << theme << QByteArray(property) << expected;
            };
            row("appBarElevation", 0.0);
            row("appBarCenterTitle", true);
            row("navigationBarHeight", 72.0);
            row("navigationBarElevation", 0.0);
            row("cardElevation", 0.0);
            row("cardMargin", 0.0);
            row("cardRadius", 20.0);
            row("filledButtonRadius", 18.0);
            row("outlinedButtonMinHeight", 52.0);
            row("outlinedButtonFullWidth", true);
            row("outlinedButtonRadius", 18.0);
            row("outlinedButtonBorderWidth", 1.0);
            row("textFieldRadius", 16.0);
            row("textFieldBorderWidth", 0.0);
            row("textFieldFocusedBorderWidth", 1.5);
            row("textFieldFloatingLabel", true);
            row("textFieldDense", false);
        }
    }

    void sharedShapes() {
        QFETCH(QString, theme);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, expected);
        const QVariant actual = themeNamed(theme)->property(property.constData());
        // Checked first so that a missing property is reported by its name and not as a puzzling
        // difference in values.
        QVERIFY2(actual.isValid(), property.constData());
        QCOMPARE(actual, expected);
    }

    // The expected colour is named by role and read from the same theme, so these rows stay right
    // when a palette value changes. What they pin down is which role each component colour
    // follows.
    void sharedColoursFollowTheScheme_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<qreal>("alpha");
        for (const QString& theme : {u"light"_qs, u"dark"_qs}) {
            const auto row = [&](const char* property, const char* role, qreal alpha) {
                QTest::addRow("%s %s", qPrintable(theme), property)
                    << theme << QByteArray(property) << QByteArray(role) << alpha;
            };
            row("pageBackground", "surface", 1.0);
            row("appBarTitleColor", "onSurface", 1.0);
            row("navigationBarBackground", "surface", 1.0);
            // The indicator is the primary colour thinned out: 0.14 * 255 is 35.7, so the expected
            // alpha is 36.
            row("navigationBarIndicatorColor", "primary", 0.14);
            row("cardColor", "surfaceContainerLow", 1.0);
            row("outlinedButtonBorderColor", "outlineVariant", 1.0);
            row("textFieldFillColor", "surfaceContainerLow", 1.0);
            row("textFieldFocusedBorderColor", "primary", 1.0);
        }
    }

    void sharedColoursFollowTheScheme() {
        QFETCH(QString, theme);
        QFETCH(QByteArray, property);
        QFETCH(QByteArray, role);
        QFETCH(qreal, alpha);
        const std::unique_ptr<ZemoraTheme> zemora = themeNamed(theme);
        const QColor actual = colourOf(*zemora, property.constData());
        const QColor scheme = colourOf(*zemora, role.constData());
        // rgb() leaves the alpha out, which lets a translucent colour be compared with its opaque
        // role. The alpha is checked by itself on the next line.
        QCOMPARE(actual.rgb(), scheme.rgb());
        QCOMPARE(actual.alpha(), qRound(alpha * 255));
    }

    void appBarIsTransparent() { QCOMPARE(ZemoraTheme::dark()->appBarBackground().alpha(), 0); }

    // Cards and inputs fall back to the surface on a scheme without containers.
    void schemeWithoutContainersUsesTheSurface() {
        ColorScheme scheme = ZemoraTheme::darkScheme();
        // An invalid colour stands for a role the scheme does not have. This is the one container
        // role to clear here, because the card and the text field's fill both follow it.
        scheme.surfaceContainerLow = QColor();
        const std::unique_ptr<ZemoraTheme> theme = ZemoraTheme::base(scheme);
        QCOMPARE(theme->cardColor(), scheme.surface);
        QCOMPARE(theme->textFieldFillColor(), scheme.surface);
    }

    void textStyles_data() {
        QTest::addColumn<QByteArray>("style");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<int>("weight");
        QTest::addColumn<qreal>("letterSpacing");
        QTest::newRow("displaySmall") << QByteArray("displaySmall") << 36 << 800 << -1.0;
        // The spacing is in pixels. A value such as -0.3 is not a whole number of 64ths; the
        // nearest is -19/64, or -0.297, which is why the test compares spacing with a tolerance
        // and the other columns exactly.
        QTest::newRow("titleLarge") << QByteArray("titleLarge") << 22 << 700 << -0.3;
        QTest::newRow("app bar title") << QByteArray("appBarTitleFont") << 22 << 700 << -0.3;
        QTest::newRow("navigation label")
            << QByteArray("navigationBarLabelFont") << 12 << 600 << 0.5;
        QTest::newRow("outlined button label")
            << QByteArray("outlinedButtonLabelFont") << 15 << 600 << 0.1;
        QTest::newRow("bodyLarge, as the type scale has it")
            << QByteArray("bodyLarge") << 16 << 400 << 0.5;
        QTest::newRow("labelMedium, as the type scale has it")
            << QByteArray("labelMedium") << 12 << 500 << 0.5;
    }

    void textStyles() {
        QFETCH(QByteArray, style);
        QFETCH(int, pixelSize);
        QFETCH(int, weight);
        QFETCH(qreal, letterSpacing);
        // The list's elements are const and a unique_ptr cannot be copied, so the loop has to take
        // them by reference. The list keeps both themes alive until the loop ends.
        for (const std::unique_ptr<ZemoraTheme>& theme :
             {ZemoraTheme::light(), ZemoraTheme::dark()}) {
            const QFont font = theme->property(style.constData()).value<QFont>();
            // A font sized in points reports a pixel size of -1, so this also requires that the
            // style sets its size in pixels.
            QCOMPARE(font.pixelSize(), pixelSize);
            QCOMPARE(int(font.weight()), weight);
            // The spacing number means pixels or a percentage depending on this type, so the type
            // has to be settled before the number is compared.
            QCOMPARE(font.letterSpacingType(), QFont::AbsoluteSpacing);
            // Labels keep the case they are written in, whatever the controls' style prefers.
            QVERIFY(font.resolveMask() & QFont::CapitalizationResolved);
            // MixedCase is also what a font reports when nobody set its case, so this line alone
            // would pass for such a font. The mask above proves the case was set explicitly, which
            // stops a control from inheriting capitals.
            QCOMPARE(font.capitalization(), QFont::MixedCase);
            // Fonts keep their spacing in 64ths of a pixel.
            QVERIFY2(qAbs(font.letterSpacing() - letterSpacing) <= 1.0 / 64,
                     qPrintable(QString::number(font.letterSpacing())));
        }
    }
};

// Creates the application object before the tests run, which the fonts in the themes need. The
// generated moc file is included below because the class with Q_OBJECT is defined in this source
// file.
QTEST_MAIN(ThemeTest)
#include "tst_theme.moc"
