#pragma once

#include <QColor>
#include <QObject>

#include "core/color_scheme.h"

// A colour role of the scheme, as the connection screens choose them by stage. Views turn a
// role into a colour with colorOf, which falls back where a scheme lacks the role.
class ColorRoles {
    Q_GADGET

public:
    enum class Role {
        none,
        primary,
        onPrimary,
        tertiary,
        error,
        outline,
        outlineVariant,
        onSurfaceVariant,
        surfaceContainerHigh,
        surfaceContainerLow,
    };
    Q_ENUM(Role)

    // The role's colour in `scheme`. A scheme without tertiary colours uses `secondary`; one
    // without outlines `onBackground`; one without containers `surface`; one without
    // `onSurfaceVariant` `onSurface`. `none` is transparent.
    static QColor colorOf(Role role, const ColorScheme& scheme);
};

using ColorRole = ColorRoles::Role;
