/*
 * Exposes one immutable set of colours and fonts to both C++ and QML. A factory picks a colour
 * scheme, the private constructor stores it beside the type scale, and the getters read from those
 * two members or return fixed component measures. Component values such as the card colour or the
 * app bar title font are derived from the general roles, so changing a role also changes the
 * components built on it. Since the properties are declared constant, QML bindings read them
 * without watching for changes.
 */
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QFont>
#include <QObject>
#include <memory>

#include "core/color_scheme.h"

// Forward declarations are enough because create() only takes pointers to the engines.
class QJSEngine;
class QQmlEngine;

// The look every screen inherits: one colour scheme derived from the brand colour, the type
// scale, and the shapes of cards, buttons, text inputs, the app bar and the navigation bar.
// `light` and `dark` are the two complete themes; both are `base` applied to their scheme.
// All values are fixed for the theme's life.
//
// In QML the theme is the singleton `ZemoraTheme` of the module Zemora: the app always draws in
// its dark mode, so each engine gets its own dark theme. Components read the colour roles
// (`ZemoraTheme.primary`), the text styles as fonts (`font: ZemoraTheme.titleLarge`) and the
// shapes (`ZemoraTheme.cardRadius`).
class ZemoraTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isDark READ isDark CONSTANT)

    // The colour roles of the scheme.
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor primaryFixed READ primaryFixed CONSTANT)
    Q_PROPERTY(QColor primaryFixedDim READ primaryFixedDim CONSTANT)
    Q_PROPERTY(QColor onPrimaryFixed READ onPrimaryFixed CONSTANT)
    Q_PROPERTY(QColor onPrimaryFixedVariant READ onPrimaryFixedVariant CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary READ onSecondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor secondaryFixed READ secondaryFixed CONSTANT)
    Q_PROPERTY(QColor secondaryFixedDim READ secondaryFixedDim CONSTANT)
    Q_PROPERTY(QColor onSecondaryFixed READ onSecondaryFixed CONSTANT)
    Q_PROPERTY(QColor onSecondaryFixedVariant READ onSecondaryFixedVariant CONSTANT)
    Q_PROPERTY(QColor tertiary READ tertiary CONSTANT)
    Q_PROPERTY(QColor onTertiary READ onTertiary CONSTANT)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer CONSTANT)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiaryFixed READ tertiaryFixed CONSTANT)
    Q_PROPERTY(QColor tertiaryFixedDim READ tertiaryFixedDim CONSTANT)
    Q_PROPERTY(QColor onTertiaryFixed READ onTertiaryFixed CONSTANT)
    Q_PROPERTY(QColor onTertiaryFixedVariant READ onTertiaryFixedVariant CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor onError READ onError CONSTANT)
    Q_PROPERTY(QColor errorContainer READ errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor onBackground READ onBackground CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim CONSTANT)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow CONSTANT)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant CONSTANT)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface CONSTANT)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface CONSTANT)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary CONSTANT)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint CONSTANT)

    // The type scale.
    Q_PROPERTY(QFont displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(QFont displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(QFont displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(QFont headlineLarge READ headlineLarge CONSTANT)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(QFont titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(QFont labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(QFont labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(QFont labelSmall READ labelSmall CONSTANT)

    // Pages.
    Q_PROPERTY(QColor pageBackground READ pageBackground CONSTANT)
    // App bar: no fill, flat even with content scrolled under it, title in the middle.
    Q_PROPERTY(QColor appBarBackground READ appBarBackground CONSTANT)
    Q_PROPERTY(qreal appBarElevation READ appBarElevation CONSTANT)
    Q_PROPERTY(bool appBarCenterTitle READ appBarCenterTitle CONSTANT)
    Q_PROPERTY(QFont appBarTitleFont READ appBarTitleFont CONSTANT)
    Q_PROPERTY(QColor appBarTitleColor READ appBarTitleColor CONSTANT)
    // Bottom navigation bar of the main shell.
    Q_PROPERTY(qreal navigationBarHeight READ navigationBarHeight CONSTANT)
    Q_PROPERTY(QColor navigationBarBackground READ navigationBarBackground CONSTANT)
    Q_PROPERTY(qreal navigationBarElevation READ navigationBarElevation CONSTANT)
    Q_PROPERTY(QColor navigationBarIndicatorColor READ navigationBarIndicatorColor CONSTANT)
    Q_PROPERTY(QFont navigationBarLabelFont READ navigationBarLabelFont CONSTANT)
    // Cards.
    Q_PROPERTY(QColor cardColor READ cardColor CONSTANT)
    Q_PROPERTY(qreal cardElevation READ cardElevation CONSTANT)
    Q_PROPERTY(qreal cardMargin READ cardMargin CONSTANT)
    Q_PROPERTY(qreal cardRadius READ cardRadius CONSTANT)
    // Filled buttons (and their tonal variant).
    Q_PROPERTY(qreal filledButtonRadius READ filledButtonRadius CONSTANT)
    // Outlined buttons: as wide as the space they are given, at least this high.
    Q_PROPERTY(qreal outlinedButtonMinHeight READ outlinedButtonMinHeight CONSTANT)
    Q_PROPERTY(bool outlinedButtonFullWidth READ outlinedButtonFullWidth CONSTANT)
    Q_PROPERTY(qreal outlinedButtonRadius READ outlinedButtonRadius CONSTANT)
    Q_PROPERTY(qreal outlinedButtonBorderWidth READ outlinedButtonBorderWidth CONSTANT)
    Q_PROPERTY(QColor outlinedButtonBorderColor READ outlinedButtonBorderColor CONSTANT)
    Q_PROPERTY(QFont outlinedButtonLabelFont READ outlinedButtonLabelFont CONSTANT)
    // Text inputs: filled, no border at rest, a border when focused, floating labels at the
    // start edge, regular (not dense) spacing.
    Q_PROPERTY(QColor textFieldFillColor READ textFieldFillColor CONSTANT)
    Q_PROPERTY(qreal textFieldRadius READ textFieldRadius CONSTANT)
    Q_PROPERTY(qreal textFieldBorderWidth READ textFieldBorderWidth CONSTANT)
    Q_PROPERTY(qreal textFieldFocusedBorderWidth READ textFieldFocusedBorderWidth CONSTANT)
    Q_PROPERTY(QColor textFieldFocusedBorderColor READ textFieldFocusedBorderColor CONSTANT)
    Q_PROPERTY(bool textFieldFloatingLabel READ textFieldFloatingLabel CONSTANT)
    Q_PROPERTY(Qt::Alignment textFieldLabelAlignment READ textFieldLabelAlignment CONSTANT)
    Q_PROPERTY(bool textFieldDense READ textFieldDense CONSTANT)

public:
    // The material type scale, as fonts in logical pixels.
    struct TextStyles {
        // The fields are filled with designated initialisers in baseTextStyles(), which C++
        // requires to follow declaration order, so reordering them here means reordering them
        // there.
        QFont displayLarge;
        QFont displayMedium;
        // The heavy display style: 36 pixels, ExtraBold, with letters drawn 1 pixel closer
        // together, while the two larger display styles keep Normal weight.
        QFont displaySmall;
        QFont headlineLarge;
        QFont headlineMedium;
        QFont headlineSmall;
        // Also the app bar's title font, so a change here shows in both places.
        QFont titleLarge;
        QFont titleMedium;
        QFont titleSmall;
        // Shares its 16 pixels with titleMedium and differs by its Normal weight and wider 0.5
        // spacing.
        QFont bodyLarge;
        QFont bodyMedium;
        QFont bodySmall;
        // The starting point for the outlined button's label, which overrides size and weight but
        // keeps the spacing.
        QFont labelLarge;
        // The starting point for the navigation bar's labels, which override only the weight.
        QFont labelMedium;
        QFont labelSmall;
    };

    // The caller owns the returned theme. It has no QObject parent, so nothing else deletes it.
    static std::unique_ptr<ZemoraTheme> light();
    static std::unique_ptr<ZemoraTheme> dark();
    // The theme both share, on the given colours.
    static std::unique_ptr<ZemoraTheme> base(const ColorScheme& scheme);
    // The light scheme is the seed's own; the dark one is the seed's with the app's hand-tuned
    // surfaces and accent.
    static ColorScheme lightScheme();
    // Returns a fresh copy on each call, so a caller may adjust it and pass it to base() without
    // affecting existing themes.
    static ColorScheme darkScheme();

    // QML's singleton: a dark theme per engine, owned by that engine.
    static ZemoraTheme* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The references returned here and by textStyles() point into the theme and are valid only
    // while it lives.
    const ColorScheme& colorScheme() const { return colors_; }
    const TextStyles& textStyles() const { return textStyles_; }
    // Comes from the scheme rather than from the factory used, so a theme made through base()
    // reports whatever its scheme says.
    bool isDark() const { return colors_.dark; }

    // The colour getters return copies of the stored roles without any fallback; a role that the
    // scheme leaves unset comes back as an invalid colour. In dark mode this one is the app's own
    // accent, not the seed's derived value.
    QColor primary() const { return colors_.primary; }
    // In the Material naming, an "on" role is the colour for text and icons drawn over the role it
    // names, so the two should be changed together, as darkScheme() does for this pair.
    QColor onPrimary() const { return colors_.onPrimary; }
    // The container roles are for larger, quieter fills than the accent itself. darkScheme() does
    // not replace them, so they keep the seed's values even where primary is overridden.
    QColor primaryContainer() const { return colors_.primaryContainer; }
    QColor onPrimaryContainer() const { return colors_.onPrimaryContainer; }
    // In the Material system the fixed roles are meant to keep the same colour in light and dark
    // mode, unlike the ordinary accent roles.
    QColor primaryFixed() const { return colors_.primaryFixed; }
    QColor primaryFixedDim() const { return colors_.primaryFixedDim; }
    QColor onPrimaryFixed() const { return colors_.onPrimaryFixed; }
    QColor onPrimaryFixedVariant() const { return colors_.onPrimaryFixedVariant; }
    // The secondary and tertiary groups repeat the structure of the primary one and come straight
    // from the seed in both modes.
    QColor secondary() const { return colors_.secondary; }
    QColor onSecondary() const { return colors_.onSecondary; }
    QColor secondaryContainer() const { return colors_.secondaryContainer; }
    QColor onSecondaryContainer() const { return colors_.onSecondaryContainer; }
    QColor secondaryFixed() const { return colors_.secondaryFixed; }
    QColor secondaryFixedDim() const { return colors_.secondaryFixedDim; }
    QColor onSecondaryFixed() const { return colors_.onSecondaryFixed; }
    QColor onSecondaryFixedVariant() const { return colors_.onSecondaryFixedVariant; }
    QColor tertiary() const { return colors_.tertiary; }
    QColor onTertiary() const { return colors_.onTertiary; }
    QColor tertiaryContainer() const { return colors_.tertiaryContainer; }
    QColor onTertiaryContainer() const { return colors_.onTertiaryContainer; }
    QColor tertiaryFixed() const { return colors_.tertiaryFixed; }
    QColor tertiaryFixedDim() const { return colors_.tertiaryFixedDim; }
    QColor onTertiaryFixed() const { return colors_.onTertiaryFixed; }
    QColor onTertiaryFixedVariant() const { return colors_.onTertiaryFixedVariant; }
    // The error group is also taken from the seed unchanged in both modes.
    QColor error() const { return colors_.error; }
    QColor onError() const { return colors_.onError; }
    QColor errorContainer() const { return colors_.errorContainer; }
    QColor onErrorContainer() const { return colors_.onErrorContainer; }
    // Separate from surface: darkScheme() replaces surface but not this role, so the two can
    // differ in dark mode. Pages use pageBackground, which follows surface.
    QColor background() const { return colors_.background; }
    QColor onBackground() const { return colors_.onBackground; }
    QColor surface() const { return colors_.surface; }
    QColor onSurface() const { return colors_.onSurface; }
    // Not among the roles that darkScheme() replaces, unlike the surface containers below.
    QColor surfaceVariant() const { return colors_.surfaceVariant; }
    QColor onSurfaceVariant() const { return colors_.onSurfaceVariant; }
    QColor surfaceDim() const { return colors_.surfaceDim; }
    QColor surfaceBright() const { return colors_.surfaceBright; }
    // The five container roles form a ladder of surface levels. In the dark scheme this one,
    // 080E0C, is darker than the surface, 0B1210, and the following four grow steadily lighter,
    // from 101917 up to 1E2E29.
    QColor surfaceContainerLowest() const { return colors_.surfaceContainerLowest; }
    // Cards and text inputs use this level, but through containerColor(), which adds a fallback to
    // surface that this getter lacks.
    QColor surfaceContainerLow() const { return colors_.surfaceContainerLow; }
    QColor surfaceContainer() const { return colors_.surfaceContainer; }
    QColor surfaceContainerHigh() const { return colors_.surfaceContainerHigh; }
    QColor surfaceContainerHighest() const { return colors_.surfaceContainerHighest; }
    // The stronger of the two outline roles; the outlined button's border uses outlineVariant
    // instead.
    QColor outline() const { return colors_.outline; }
    QColor outlineVariant() const { return colors_.outlineVariant; }
    QColor shadow() const { return colors_.shadow; }
    QColor scrim() const { return colors_.scrim; }
    // The inverse roles are for elements that must stand out by using the opposite brightness,
    // such as a light message on a dark page.
    QColor inverseSurface() const { return colors_.inverseSurface; }
    QColor onInverseSurface() const { return colors_.onInverseSurface; }
    QColor inversePrimary() const { return colors_.inversePrimary; }
    // Keeps the seed's value in dark mode, so it does not follow the accent that darkScheme()
    // assigns to primary.
    QColor surfaceTint() const { return colors_.surfaceTint; }

    // The fonts are returned by value, so changing a returned font leaves the theme untouched.
    // They are identical in light and dark themes, because the constructor builds them without
    // looking at the scheme.
    QFont displayLarge() const { return textStyles_.displayLarge; }
    QFont displayMedium() const { return textStyles_.displayMedium; }
    QFont displaySmall() const { return textStyles_.displaySmall; }
    QFont headlineLarge() const { return textStyles_.headlineLarge; }
    QFont headlineMedium() const { return textStyles_.headlineMedium; }
    QFont headlineSmall() const { return textStyles_.headlineSmall; }
    // The bold, tightened title style, 22 pixels with -0.3 spacing, in contrast to the Medium
    // weight of the smaller titles.
    QFont titleLarge() const { return textStyles_.titleLarge; }
    QFont titleMedium() const { return textStyles_.titleMedium; }
    QFont titleSmall() const { return textStyles_.titleSmall; }
    QFont bodyLarge() const { return textStyles_.bodyLarge; }
    QFont bodyMedium() const { return textStyles_.bodyMedium; }
    QFont bodySmall() const { return textStyles_.bodySmall; }
    // The plain label style at 14 pixels; outlined buttons should read outlinedButtonLabelFont,
    // which is larger and heavier.
    QFont labelLarge() const { return textStyles_.labelLarge; }
    QFont labelMedium() const { return textStyles_.labelMedium; }
    QFont labelSmall() const { return textStyles_.labelSmall; }

    // Uses surface rather than the background role, so pages match the navigation bar and pick up
    // the dark scheme's adjusted surface.
    QColor pageBackground() const { return colors_.surface; }

    // Fully transparent, so the page's own colour shows through the bar.
    QColor appBarBackground() const { return Qt::transparent; }
    // With no fill of its own, the bar also casts no shadow, which keeps it visually part of the
    // page.
    qreal appBarElevation() const { return 0; }
    bool appBarCenterTitle() const { return true; }
    QFont appBarTitleFont() const { return textStyles_.titleLarge; }
    // Paired with the page colour: the bar is transparent, so its title is really drawn over
    // surface.
    QColor appBarTitleColor() const { return colors_.onSurface; }

    // A height in logical pixels, like the radii and border widths below, so it scales with the
    // display.
    qreal navigationBarHeight() const { return 72; }
    // The same role as pageBackground; with zero elevation the bar blends into the page without a
    // visible edge.
    QColor navigationBarBackground() const { return colors_.surface; }
    qreal navigationBarElevation() const { return 0; }
    // Computed on each call from primary with reduced opacity, so the bar's surface shows through
    // the highlight.
    QColor navigationBarIndicatorColor() const;
    // Derived from labelMedium: 12 pixels with 0.5 spacing, raised to DemiBold.
    QFont navigationBarLabelFont() const;

    // Shares containerColor() with the text inputs, so an input placed on a card has the same fill
    // and needs its focus border or label to stand out.
    QColor cardColor() const { return containerColor(); }
    // Cards are flat; they are set apart from the page by their container colour alone.
    qreal cardElevation() const { return 0; }
    // Zero leaves the spacing between cards to the layout that holds them.
    qreal cardMargin() const { return 0; }
    // The largest corner radius of the components here: 20, against 18 for buttons and 16 for text
    // inputs.
    qreal cardRadius() const { return 20; }

    // Equal to outlinedButtonRadius, so filled and outlined buttons look alike side by side;
    // change both together.
    qreal filledButtonRadius() const { return 18; }

    // A lower limit only, so a label that needs more room can still make the button taller.
    qreal outlinedButtonMinHeight() const { return 52; }
    bool outlinedButtonFullWidth() const { return true; }
    qreal outlinedButtonRadius() const { return 18; }
    qreal outlinedButtonBorderWidth() const { return 1; }
    // Follows outlineVariant, which darkScheme() replaces, so the border is tuned together with
    // the dark surfaces.
    QColor outlinedButtonBorderColor() const { return colors_.outlineVariant; }
    // Derived from labelLarge, at 15 pixels and DemiBold.
    QFont outlinedButtonLabelFont() const;

    QColor textFieldFillColor() const { return containerColor(); }
    qreal textFieldRadius() const { return 16; }
    // Zero means no outline at rest; the fill colour alone marks the field until it gains focus.
    qreal textFieldBorderWidth() const { return 0; }
    // Wider than the 1 pixel border of outlined buttons, and drawn in primary, so that focus is
    // easy to see.
    qreal textFieldFocusedBorderWidth() const { return 1.5; }
    QColor textFieldFocusedBorderColor() const { return colors_.primary; }
    bool textFieldFloatingLabel() const { return true; }
    // Leading rather than a fixed left edge: Qt mirrors it to the right in right-to-left layouts.
    Qt::Alignment textFieldLabelAlignment() const { return Qt::AlignLeading; }
    bool textFieldDense() const { return false; }

private:
    // Private so that themes come only from the factories. It copies the scheme, so the argument
    // need not outlive the call.
    explicit ZemoraTheme(const ColorScheme& scheme);

    // Cards and text inputs sit on the lowest-but-one container, or on the surface itself
    // where a scheme has no containers.
    QColor containerColor() const;

    // Set once in the constructor and never changed afterwards. The properties have no change
    // signals, so a later change would leave QML bindings showing old colours.
    ColorScheme colors_;
    // Filled from the shared type scale and, like the colours, fixed after construction; component
    // fonts are adjusted copies of these.
    TextStyles textStyles_;
};
