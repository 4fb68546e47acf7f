#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <array>

// The tray icon: the brand mark on a transparent square in one colour, drawn at each size a
// tray asks for, so no tray scales a blurred copy.
struct TrayIconImage {
    static constexpr std::array<int, 6> sides{16, 22, 24, 32, 48, 64};

    static QIcon of(const QColor& tint);
    // The mark on a transparent square of `side` pixels.
    static QImage at(int side, const QColor& tint);
};
