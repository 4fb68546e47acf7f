/*
 * Keeps a batch of prepaid codes and tracks which have been used. seed must run before a code can
 * be taken, and running it again discards the old batch together with its used marks. take and
 * giveBack flip the used mark, and unused copies out what is left. One mutex covers the batch in
 * all of them.
 */
#include "prepaid_codes.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace zemora::devbackend {

namespace {

// No I, O, 0 or 1: they are too easily confused on a printed card.
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// The batch: mostly single months, a few longer ones.
constexpr int kBatchMonths[] = {1, 1, 1, 1, 3, 3, 6, 12};

// Reduces a typed code to its bare upper-case characters: "abcd-efgh jk" becomes "ABCDEFGHJK".
std::string canonical(std::string_view typed) {
    std::string raw;
    for (char c : typed) {
        if (c == '-' || std::isspace(static_cast<unsigned char>(c))) {
            continue;
        }
        raw.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return raw;
}

// Puts a hyphen before every fourth character except the first, so 16 characters become 19 with
// three hyphens.
std::string grouped(std::string_view raw) {
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (i > 0 && i % 4 == 0) {
            text.push_back('-');
        }
        text.push_back(raw[i]);
    }
    return text;
}

}  // namespace

std::vector<PrepaidCode> PrepaidCodes::seed() {
    std::lock_guard lock(mutex_);
    codes_.clear();
    for (int months : kBatchMonths) {
        codes_.push_back({grouped(random_.fromAlphabet(kCodeAlphabet, 16)), months, false});
    }
    return codes_;
}

// Both sides are compared in canonical form, since stored codes contain hyphens. Finding and
// marking happen under one lock, so only one of two simultaneous calls gets redeemed.
PrepaidCodes::Taken PrepaidCodes::take(std::string_view typed) {
    std::string raw = canonical(typed);
    std::lock_guard lock(mutex_);
    auto found = std::find_if(codes_.begin(), codes_.end(),
                              [&](const PrepaidCode& code) { return canonical(code.code) == raw; });
    if (found == codes_.end()) {
        return {};
    }
    if (found->used) {
        return {Outcome::alreadyUsed, 0, found->code};
    }
    found->used = true;
    return {Outcome::redeemed, found->months, found->code};
}

// Compares the exact stored spelling, which is what take returns in Taken. A code from a batch
// that seed has since replaced matches nothing and is ignored.
void PrepaidCodes::giveBack(std::string_view code) {
    std::lock_guard lock(mutex_);
    for (auto& entry : codes_) {
        if (entry.code == code) {
            entry.used = false;
        }
    }
}

std::vector<PrepaidCode> PrepaidCodes::unused() {
    std::lock_guard lock(mutex_);
    std::vector<PrepaidCode> left;
    std::copy_if(codes_.begin(), codes_.end(), std::back_inserter(left),
                 [](const PrepaidCode& code) { return !code.used; });
    return left;
}

}  // namespace zemora::devbackend
