/*
 * Derives a round button's colours and glow from a VPN stage, a theme and a set of texts. Setters
 * ignore unchanged values; the rest either rebuild the cached look through recompute() or only
 * signal that breathing may have changed. Colours are not cached: their getters resolve the look's
 * roles against the theme on every read. The glow has its own path, from advanceBreath() through
 * setBreath() into the cached glow.
 */
#include "components/connect_button_model.h"

#include <algorithm>

#include "core/theme.h"
#include "l10n/app_localizations.h"

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// `from` moved `amount` of the way towards `to`.
QColor mixed(const QColor& from, const QColor& to, double amount) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
                            float(from.greenF() + (to.greenF() - from.greenF()) * amount),
                            float(from.blueF() + (to.blueF() - from.blueF()) * amount),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * amount));
}

}  // namespace

ConnectButtonModel::ConnectButtonModel(QObject* parent) : QObject(parent) {}

void ConnectButtonModel::setStage(VpnStage stage) {
    if (stage_ == stage) {
        return;
    }
    stage_ = stage;
    recompute();
}

void ConnectButtonModel::setTheme(ZemoraTheme* theme) {
    if (theme_ == theme) {
        return;
    }
    theme_ = theme;
    recompute();
}

void ConnectButtonModel::setTexts(AppLocalizations* texts) {
    if (texts_ == texts) {
        return;
    }
    texts_ = texts;
    recompute();
}

void ConnectButtonModel::recompute() {
    // Without texts the previous look stays, so a stage set earlier takes effect once setTexts()
    // runs this again.
    if (texts_) {
        look_ = ConnectButtonLook::of(stage_, *texts_);
    }
    // The glow is tinted with the accent and breathing() reads look_.on, so a new look can change
    // all three groups of properties.
    emit lookChanged();
    emit glowChanged();
    emit breathingChanged();
}

void ConnectButtonModel::setItemVisible(bool itemVisible) {
    if (itemVisible_ == itemVisible) {
        return;
    }
    itemVisible_ = itemVisible;
    emit breathingChanged();
}

void ConnectButtonModel::setWindowVisibility(QWindow::Visibility windowVisibility) {
    if (windowVisibility_ == windowVisibility) {
        return;
    }
    windowVisibility_ = windowVisibility;
    emit breathingChanged();
}

bool ConnectButtonModel::breathing() const {
    // AutomaticVisibility, the starting value, counts as shown.
    const bool windowShown =
        windowVisibility_ != QWindow::Hidden && windowVisibility_ != QWindow::Minimized;
    return look_.on && itemVisible_ && windowShown;
}

void ConnectButtonModel::advanceBreath(int ms) {
    // Kept within one cycle, so that a tunnel up for weeks never overflows it.
    const qint64 cycle = 2 * qint64(ConnectButtonGlow::breathHalfCycleMs);
    // The cycle is 4800 ms, so phase 4750 plus 100 wraps to 50; a negative step counts as 0.
    breathPhaseMs_ = (breathPhaseMs_ + std::max(ms, 0)) % cycle;
    setBreath(ConnectButtonGlow::breathAt(breathPhaseMs_));
}

QColor ConnectButtonModel::colorOf(ColorRole role) const {
    // The theme pointer clears itself when the theme is destroyed, and colours then turn
    // transparent.
    return theme_ ? ColorRoles::colorOf(role, theme_->colorScheme()) : QColor(Qt::transparent);
}

QColor ConnectButtonModel::accentColor() const {
    return colorOf(look_.accent);
}

QColor ConnectButtonModel::ringColor() const {
    return colorOf(look_.ring);
}

QColor ConnectButtonModel::fillCenterColor() const {
    switch (look_.fill) {
        case ConnectButtonLook::Fill::accentGradient:
            return accentColor();
        case ConnectButtonLook::Fill::tertiaryTint:
            return withAlpha(colorOf(ColorRole::tertiary), 0.14);
        case ConnectButtonLook::Fill::plain:
            break;
    }
    return colorOf(ColorRole::surfaceContainerHigh);
}

QColor ConnectButtonModel::fillEdgeColor() const {
    // Without a theme there is no surface to mix with, so the edge falls back to the centre
    // colour.
    if (look_.fill == ConnectButtonLook::Fill::accentGradient && theme_) {
        return mixed(accentColor(), theme_->surface(), 0.35);
    }
    return fillCenterColor();
}

QColor ConnectButtonModel::iconColor() const {
    return withAlpha(colorOf(look_.icon), look_.iconOpacity);
}

// Leaves breathPhaseMs_ alone, so the next advanceBreath() goes on from the old phase.
void ConnectButtonModel::setBreath(double breath) {
    if (breath_ == breath) {
        return;
    }
    breath_ = breath;
    glow_ = ConnectButtonGlow::at(breath_);
    emit glowChanged();
}

QColor ConnectButtonModel::glowColor() const {
    return withAlpha(accentColor(), glow_.opacity);
}

QList<QColor> ConnectButtonModel::glowStopColors() const {
    QList<QColor> colors;
    const QColor glow = glowColor();
    for (double strength : ConnectButtonGlow::stopStrengths()) {
        colors << withAlpha(glow, strength);
    }
    return colors;
}
