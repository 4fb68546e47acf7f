/*
 * Maps a colour role to a colour of the given scheme, going through either() for roles that a
 * scheme may leave unset.
 */
#include "components/color_role.h"

namespace {

// A default-made QColor is invalid, which marks a missing colour. The fallback is returned
// unchecked, so it may be invalid too.
QColor either(const QColor& wanted, const QColor& fallback) {
    return wanted.isValid() ? wanted : fallback;
}

}  // namespace

QColor ColorRoles::colorOf(Role role, const ColorScheme& scheme) {
    switch (role) {
        case Role::none:
            return QColor(Qt::transparent);
        case Role::primary:
            return scheme.primary;
        case Role::onPrimary:
            return scheme.onPrimary;
        case Role::tertiary:
            return either(scheme.tertiary, scheme.secondary);
        case Role::error:
            return scheme.error;
        case Role::outline:
            return either(scheme.outline, scheme.onBackground);
        case Role::outlineVariant:
            return either(scheme.outlineVariant, scheme.onBackground);
        case Role::onSurfaceVariant:
            return either(scheme.onSurfaceVariant, scheme.onSurface);
        case Role::surfaceContainerHigh:
            return either(scheme.surfaceContainerHigh, scheme.surface);
        case Role::surfaceContainerLow:
            return either(scheme.surfaceContainerLow, scheme.surface);
    }
    // Each named role returns above; this catches a value outside the enum. With no default case,
    // the compiler can warn when a new role is not handled.
    return scheme.onSurface;
}
