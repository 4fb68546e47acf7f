/*
 * Builds the light and dark themes from a seed scheme plus one shared type scale. Both go through
 * base(), so they differ only in their colours, and create() hands a dark theme to QML. The
 * remaining methods derive component values from the stored roles and fonts.
 */
#include "core/theme.h"

#include "core/theme_seed_schemes.h"

namespace {

QFont textStyle(int pixelSize, QFont::Weight weight, qreal letterSpacing) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // Absolute spacing is in pixels; the percentage mode would read -0.25 as a relative scale.
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    // Set, not left to the controls' style, which writes button labels in capitals.
    font.setCapitalization(QFont::MixedCase);
    return font;
}

// The material type scale (size, weight, letter spacing in logical pixels), with the app's
// heavier, tighter display and title styles.
ZemoraTheme::TextStyles baseTextStyles() {
    return ZemoraTheme::TextStyles{
        .displayLarge = textStyle(57, QFont::Normal, -0.25),
        .displayMedium = textStyle(45, QFont::Normal, 0),
        .displaySmall = textStyle(36, QFont::ExtraBold, -1.0),
        .headlineLarge = textStyle(32, QFont::Normal, 0),
        .headlineMedium = textStyle(28, QFont::Normal, 0),
        .headlineSmall = textStyle(24, QFont::Normal, 0),
        .titleLarge = textStyle(22, QFont::Bold, -0.3),
        .titleMedium = textStyle(16, QFont::Medium, 0.15),
        .titleSmall = textStyle(14, QFont::Medium, 0.1),
        .bodyLarge = textStyle(16, QFont::Normal, 0.5),
        .bodyMedium = textStyle(14, QFont::Normal, 0.25),
        .bodySmall = textStyle(12, QFont::Normal, 0.4),
        .labelLarge = textStyle(14, QFont::Medium, 0.1),
        .labelMedium = textStyle(12, QFont::Medium, 0.5),
        .labelSmall = textStyle(11, QFont::Medium, 0.5),
    };
}

}  // namespace

ZemoraTheme::ZemoraTheme(const ColorScheme& scheme)
    : colors_(scheme), textStyles_(baseTextStyles()) {}

std::unique_ptr<ZemoraTheme> ZemoraTheme::base(const ColorScheme& scheme) {
    // The constructor is private and std::make_unique cannot reach it, hence the explicit new.
    return std::unique_ptr<ZemoraTheme>(new ZemoraTheme(scheme));
}

std::unique_ptr<ZemoraTheme> ZemoraTheme::light() {
    return base(lightScheme());
}

std::unique_ptr<ZemoraTheme> ZemoraTheme::dark() {
    return base(darkScheme());
}

ColorScheme ZemoraTheme::lightScheme() {
    return seedLightScheme();
}

ColorScheme ZemoraTheme::darkScheme() {
    ColorScheme scheme = seedDarkScheme();
    // Only the roles assigned here depart from the seed; the rest, including the dark flag, stay
    // as derived. The leading FF in each value is full opacity.
    scheme.primary = QColor::fromRgba(0xFF2DD4BF);
    scheme.onPrimary = QColor::fromRgba(0xFF04211D);
    scheme.surface = QColor::fromRgba(0xFF0B1210);
    scheme.surfaceContainerLowest = QColor::fromRgba(0xFF080E0C);
    scheme.surfaceContainerLow = QColor::fromRgba(0xFF101917);
    scheme.surfaceContainer = QColor::fromRgba(0xFF131E1B);
    scheme.surfaceContainerHigh = QColor::fromRgba(0xFF182521);
    scheme.surfaceContainerHighest = QColor::fromRgba(0xFF1E2E29);
    scheme.outlineVariant = QColor::fromRgba(0xFF2A3934);
    return scheme;
}

ZemoraTheme* ZemoraTheme::create(QQmlEngine*, QJSEngine*) {
    // release() gives up ownership, since the QML engine deletes the singleton that its factory
    // returns.
    return dark().release();
}

QColor ZemoraTheme::navigationBarIndicatorColor() const {
    // Works on a copy, so primary itself stays unchanged; an alpha of 0.14 is about 36 out of 255.
    QColor indicator = colors_.primary;
    indicator.setAlphaF(0.14f);
    return indicator;
}

QFont ZemoraTheme::navigationBarLabelFont() const {
    QFont font = textStyles_.labelMedium;
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont ZemoraTheme::outlinedButtonLabelFont() const {
    QFont font = textStyles_.labelLarge;
    // Raises labelLarge from 14 to 15 pixels and from Medium to DemiBold; its 0.1 spacing and
    // mixed case carry over.
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    return font;
}

QColor ZemoraTheme::containerColor() const {
    // A default-constructed QColor is invalid, which is how a role left unset is recognised.
    return colors_.surfaceContainerLow.isValid() ? colors_.surfaceContainerLow : colors_.surface;
}
