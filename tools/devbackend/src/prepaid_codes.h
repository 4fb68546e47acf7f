#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "random_source.h"

namespace zemora::devbackend {

struct PrepaidCode {
    // 16 letters and digits in four groups joined by "-", as printed on a card.
    std::string code;
    int months = 0;
    bool used = false;
};

// The prepaid codes on sale: a fixed batch made at start (and at every reset), each good for
// one redemption.
class PrepaidCodes {
public:
    explicit PrepaidCodes(RandomSource& random) : random_(random) {}

    // Replaces the batch with new codes and returns them.
    std::vector<PrepaidCode> seed();

    enum class Outcome { redeemed, unknown, alreadyUsed };
    struct Taken {
        Outcome outcome = Outcome::unknown;
        int months = 0;
        std::string code;
    };
    // Marks the code used. Hyphens, white space and letter case of the typed text do not
    // matter.
    Taken take(std::string_view typed);
    // Makes a taken code usable again, when the redemption could not be completed.
    void giveBack(std::string_view code);

    std::vector<PrepaidCode> unused();

private:
    RandomSource& random_;
    std::mutex mutex_;
    std::vector<PrepaidCode> codes_;
};

}  // namespace zemora::devbackend
