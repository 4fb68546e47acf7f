#pragma once

#include <QString>
#include <optional>
#include <vector>

// The modules of one QR code, `size` by `size`, dark or light, made by libqrencode with the
// smallest version that holds the text and the low (L) error-correction level.
class QrMatrix {
public:
    // None when the text is empty or too long for any version.
    static std::optional<QrMatrix> encode(const QString& text);

    int size() const { return size_; }
    bool dark(int column, int row) const { return dark_[std::size_t(row * size_ + column)]; }

private:
    QrMatrix(int size, std::vector<bool> dark) : size_(size), dark_(std::move(dark)) {}

    int size_;
    std::vector<bool> dark_;
};
