/*
 * A plain aggregate of colours with no logic: whoever builds a scheme fills in the fields. A
 * default-constructed QColor is invalid, so a role left out compiles without complaint and has to
 * be caught elsewhere. By Material's convention, a role named "on" something colours the text and
 * icons drawn upon that something.
 */
#pragma once

#include <QColor>

// Every colour role of a material colour scheme. The theme's screens and components take their
// colours from these roles, never from literals.
struct ColorScheme {
    bool dark = false;

    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    // In Material's scheme the fixed roles keep the same colours in the light and the dark theme,
    // unlike the container roles.
    QColor primaryFixed;
    QColor primaryFixedDim;
    QColor onPrimaryFixed;
    QColor onPrimaryFixedVariant;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor secondaryFixed;
    QColor secondaryFixedDim;
    QColor onSecondaryFixed;
    QColor onSecondaryFixedVariant;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor tertiaryFixed;
    QColor tertiaryFixedDim;
    QColor onTertiaryFixed;
    QColor onTertiaryFixedVariant;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor background;
    QColor onBackground;
    QColor surface;
    QColor onSurface;
    QColor surfaceVariant;
    QColor onSurfaceVariant;
    QColor surfaceDim;
    QColor surfaceBright;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;
    QColor inverseSurface;
    QColor onInverseSurface;
    // Meant for accents placed on inverseSurface, where primary would lack contrast.
    QColor inversePrimary;
    QColor surfaceTint;
};
