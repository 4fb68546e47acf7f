#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include "components/connect_button_look.h"
#include "core/theme.h"
#include "l10n/app_localizations.h"
#include "vpn/vpn_stage.h"

// The connect button's logic for QML: given the stage, the theme and the active texts it
// exposes the disc's colours, whether the arc turns and the glow breathes, whether taps are
// taken, and the glow's size for the breath value that the view's animation writes.
class ConnectButtonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VpnStageType::VpnStage stage READ stage WRITE setStage NOTIFY lookChanged)
    Q_PROPERTY(ZemoraTheme* theme READ theme WRITE setTheme NOTIFY lookChanged)
    Q_PROPERTY(AppLocalizations* texts READ texts WRITE setTexts NOTIFY lookChanged)

    Q_PROPERTY(bool on READ on NOTIFY lookChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY lookChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY lookChanged)
    Q_PROPERTY(bool hasRing READ hasRing NOTIFY lookChanged)
    Q_PROPERTY(QColor ringColor READ ringColor NOTIFY lookChanged)
    // The disc's fill from its centre to its edge; both the same unless connected.
    Q_PROPERTY(QColor fillCenterColor READ fillCenterColor NOTIFY lookChanged)
    Q_PROPERTY(QColor fillEdgeColor READ fillEdgeColor NOTIFY lookChanged)
    // The power symbol's colour with its opacity.
    Q_PROPERTY(QColor iconColor READ iconColor NOTIFY lookChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY lookChanged)

    // Whether the button can be seen at all: the view passes its own effective visibility and
    // its window's. A hidden or minimised button does not breathe (nothing would be drawn,
    // yet every step would still run the glow's bindings).
    Q_PROPERTY(bool itemVisible READ itemVisible WRITE setItemVisible NOTIFY breathingChanged)
    Q_PROPERTY(QWindow::Visibility windowVisibility READ windowVisibility WRITE setWindowVisibility
                   NOTIFY breathingChanged)
    // Connected and to be seen: the view then calls advanceBreath(breathStepMs) every
    // breathStepMs.
    Q_PROPERTY(bool breathing READ breathing NOTIFY breathingChanged)
    Q_PROPERTY(int breathStepMs READ breathStepMs CONSTANT)
    // 0 to 1, run linearly back and forth while breathing; stopped, it keeps its value.
    Q_PROPERTY(double breath READ breath WRITE setBreath NOTIFY glowChanged)
    Q_PROPERTY(QColor glowColor READ glowColor NOTIFY glowChanged)
    Q_PROPERTY(double glowOpacity READ glowOpacity NOTIFY glowChanged)
    Q_PROPERTY(double glowSpread READ glowSpread NOTIFY glowChanged)
    Q_PROPERTY(double glowBlur READ glowBlur NOTIFY glowChanged)
    // The glow's radial gradient around the disc (radius 110): where it ends, and its stops.
    Q_PROPERTY(double glowRadius READ glowRadius NOTIFY glowChanged)
    Q_PROPERTY(QList<double> glowStops READ glowStops NOTIFY glowChanged)
    Q_PROPERTY(QList<QColor> glowStopColors READ glowStopColors NOTIFY glowChanged)

public:
    static constexpr double discRadius = 110;

    explicit ConnectButtonModel(QObject* parent = nullptr);

    VpnStage stage() const { return stage_; }
    void setStage(VpnStage stage);
    ZemoraTheme* theme() const { return theme_; }
    void setTheme(ZemoraTheme* theme);
    AppLocalizations* texts() const { return texts_; }
    void setTexts(AppLocalizations* texts);

    bool on() const { return look_.on; }
    bool busy() const { return look_.busy; }
    QColor accentColor() const;
    bool hasRing() const { return look_.ring != ColorRole::none; }
    QColor ringColor() const;
    QColor fillCenterColor() const;
    QColor fillEdgeColor() const;
    QColor iconColor() const;
    QString accessibleName() const { return look_.accessibleName; }

    bool itemVisible() const { return itemVisible_; }
    void setItemVisible(bool itemVisible);
    QWindow::Visibility windowVisibility() const { return windowVisibility_; }
    void setWindowVisibility(QWindow::Visibility windowVisibility);
    bool breathing() const;
    static int breathStepMs() { return ConnectButtonGlow::breathStepMs; }
    // Moves the breath on by `ms` of its cycle.
    Q_INVOKABLE void advanceBreath(int ms);

    double breath() const { return breath_; }
    void setBreath(double breath);
    QColor glowColor() const;
    double glowOpacity() const { return glow_.opacity; }
    double glowSpread() const { return glow_.spread; }
    double glowBlur() const { return glow_.blur; }
    double glowRadius() const { return glow_.outerRadius(discRadius); }
    QList<double> glowStops() const { return glow_.stopPositions(discRadius); }
    QList<QColor> glowStopColors() const;

signals:
    void lookChanged();
    void glowChanged();
    void breathingChanged();

private:
    void recompute();
    QColor colorOf(ColorRole role) const;

    VpnStage stage_ = VpnStage::disconnected;
    QPointer<ZemoraTheme> theme_;
    QPointer<AppLocalizations> texts_;
    ConnectButtonLook look_;
    bool itemVisible_ = true;
    QWindow::Visibility windowVisibility_ = QWindow::AutomaticVisibility;
    qint64 breathPhaseMs_ = 0;
    double breath_ = 0;
    ConnectButtonGlow glow_;
};
