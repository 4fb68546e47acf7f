#pragma once

#include <QRgb>

#include "core/color_scheme.h"

// The brand colour, an opaque teal: the seed of both of the app's colour schemes.
inline constexpr QRgb zemoraBrandColor = 0xFF14B8A6;

// The schemes that the material tonal-palette rules derive from the brand colour, every role
// as derived, before the app's own adjustments (theme_seed_schemes.cpp is generated).
ColorScheme seedLightScheme();
ColorScheme seedDarkScheme();
