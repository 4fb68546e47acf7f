/*
 * Computes how the connect button looks for a stage and how its glow breathes. For the glow,
 * breathAt() turns elapsed time into a 0 to 1 triangle wave, at() eases that into opacity, spread
 * and blur, and the stop functions turn those into a radial gradient that imitates a blurred
 * shadow. Nothing here draws or keeps time.
 */
#include "components/connect_button_look.h"

#include <QEasingCurve>
#include <QPointF>
#include <algorithm>

#include "components/stage_groups.h"
#include "l10n/app_localizations.h"

ConnectButtonLook ConnectButtonLook::of(VpnStage stage, const AppLocalizations& texts) {
    ConnectButtonLook look;
    look.on = stage == VpnStage::connected;
    look.busy = StageGroups::busy(stage);
    look.partial = StageGroups::partial(stage);
    if (look.on) {
        look.accent = ColorRole::primary;
        look.ring = ColorRole::none;
        look.fill = Fill::accentGradient;
        look.icon = ColorRole::onPrimary;
    } else if (look.partial) {
        look.accent = ColorRole::tertiary;
        look.ring = ColorRole::tertiary;
        look.fill = Fill::tertiaryTint;
        look.icon = ColorRole::tertiary;
    } else if (stage == VpnStage::error) {
        look.accent = ColorRole::error;
        look.ring = ColorRole::error;
        look.icon = ColorRole::error;
    } else {
        look.accent = ColorRole::primary;
        look.ring = ColorRole::outlineVariant;
        look.icon = ColorRole::onSurfaceVariant;
        // Set in this branch alone: a busy stage that is not partial dims the icon, while the
        // other branches keep the default opacity.
        look.iconOpacity = look.busy ? 0.4 : 1.0;
    }
    look.accessibleName =
        look.on || look.partial ? texts.disconnectAction() : texts.connectAction();
    return look;
}

double ConnectButtonGlow::easeInOut(double t) {
    // Built once on first use, as the curve is the same for each frame.
    static const QEasingCurve curve = [] {
        QEasingCurve bezier(QEasingCurve::BezierSpline);
        bezier.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return bezier;
    }();
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

double ConnectButtonGlow::breathAt(qint64 phaseMs) {
    const qint64 cycle = 2 * qint64(breathHalfCycleMs);
    // The remainder of a negative number is negative in C++, so a cycle is added and the remainder
    // taken again. If the half cycle were 1000, a phase of -500 would give 1500, which lies in the
    // falling half, so rising is 500 and the result 0.5.
    const qint64 into = ((phaseMs % cycle) + cycle) % cycle;
    const qint64 rising = into <= breathHalfCycleMs ? into : cycle - into;
    return double(rising) / breathHalfCycleMs;
}

ConnectButtonGlow ConnectButtonGlow::at(double breath) {
    const double t = easeInOut(breath);
    // Breath 0 gives opacity 0.22, spread 2 and blur 44; breath 1 gives 0.42, 8 and 68.
    return {.opacity = 0.22 + 0.2 * t, .spread = 2 + 6 * t, .blur = 44 + 24 * t};
}

namespace {

// A shadow's blur radius as the deviation of its normal fall-off.
double sigmaOf(double blur) {
    return blur * 0.57735 + 0.5;
}

// Distances from the spread edge, in deviations, and how much of the colour is left there
// (one minus the normal distribution's CDF).
constexpr double stopDeviations[] = {-2, -1, 0, 1, 2, 3};
// Paired by index with the distances above, so both arrays need the same length. The last value is
// exactly zero so that the glow ends without a visible rim.
constexpr double stopStrengthValues[] = {0.977, 0.841, 0.5, 0.159, 0.023, 0.0};

}  // namespace

double ConnectButtonGlow::outerRadius(double discRadius) const {
    // Three deviations out is where the last stop lies, which puts that stop at position 1.
    return discRadius + spread + 3 * sigmaOf(blur);
}

QList<double> ConnectButtonGlow::stopPositions(double discRadius) const {
    const double outer = outerRadius(discRadius);
    QList<double> positions;
    for (double deviations : stopDeviations) {
        const double radius = discRadius + spread + deviations * sigmaOf(blur);
        // With a disc radius of 100 at breath 0, sigma is about 25.9 and the outer radius about
        // 179.7, so the stop at the spread edge lands at 102 / 179.7, about 0.57. On a small disc
        // the inner stops would fall below zero, and the clamp holds them at the centre.
        positions << std::clamp(radius / outer, 0.0, 1.0);
    }
    return positions;
}

QList<double> ConnectButtonGlow::stopStrengths() {
    return QList<double>(std::begin(stopStrengthValues), std::end(stopStrengthValues));
}
