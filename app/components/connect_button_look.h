#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "components/color_role.h"
#include "vpn/vpn_stage.h"

class AppLocalizations;

// How the connect button looks and behaves in one stage.
struct ConnectButtonLook {
    enum class Fill {
        // A radial gradient from the accent to the accent mixed 35 % towards `surface`.
        accentGradient,
        // `tertiary` at 14 % opacity.
        tertiaryTint,
        // `surfaceContainerHigh`.
        plain,
    };

    // Connected: the disc glows and breathes.
    bool on = false;
    // Connecting or disconnecting: the arc turns and taps are ignored.
    bool busy = false;
    // The tunnel runs unverified.
    bool partial = false;
    ColorRole accent = ColorRole::primary;
    // `none` when the disc has no outline.
    ColorRole ring = ColorRole::outlineVariant;
    Fill fill = Fill::plain;
    ColorRole icon = ColorRole::onSurfaceVariant;
    double iconOpacity = 1.0;
    // "disconnect" while a tunnel is up, "connect" otherwise.
    QString accessibleName;

    static ConnectButtonLook of(VpnStage stage, const AppLocalizations& texts);
};

// The connected disc's glow for one value of the breath (0 to 1, run linearly back and
// forth): the breath is eased in and out, then swells the glow from (0.22, 2, 44) to
// (0.42, 8, 68).
struct ConnectButtonGlow {
    double opacity = 0.22;
    double spread = 2;
    double blur = 44;

    static ConnectButtonGlow at(double breath);
    // The breath runs from 0 to 1 in 2400 ms and back in as long.
    static constexpr int breathHalfCycleMs = 2400;
    // The glow swells so slowly that one step of the breath every 100 ms moves it by less than
    // a pixel and about one level of opacity: no eye tells it from a step on every display
    // refresh, and the window is drawn 10 times a second instead of 60 or more. Drawing it is
    // the whole cost of the app while it sits connected on screen.
    static constexpr int breathStepMs = 100;
    // The breath value `phaseMs` into its cycle (any non-negative time; the cycle repeats).
    static double breathAt(qint64 phaseMs);
    // The standard ease-in-out curve, a cubic Bézier through (0.42, 0) and (0.58, 1).
    static double easeInOut(double t);

    // The glow is drawn as a radial gradient around the disc's centre: the disc's edge pushed
    // out by the spread, then blurred by a normal fall-off whose deviation follows the blur
    // radius. `outerRadius` is where it ends; the stops are at these radii (as fractions of
    // outerRadius) with these fractions of the opacity.
    double outerRadius(double discRadius) const;
    QList<double> stopPositions(double discRadius) const;
    static QList<double> stopStrengths();
};
