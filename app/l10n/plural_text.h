#pragma once

#include <unicode/uversion.h>

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

U_NAMESPACE_BEGIN
class PluralRules;
U_NAMESPACE_END

// Picks the form of a counted text by the CLDR plural rules of one locale: the singular
// form where the rules say "one", the plural form for every other category ("many" and
// "other" alike), and the zero form for 0 when a screen gives one. Each form may hold "%1",
// which is replaced by the count.
class PluralText {
public:
    explicit PluralText(const QString& localeName);
    PluralText(const PluralText&) = delete;
    PluralText& operator=(const PluralText&) = delete;
    ~PluralText();

    QString select(qint64 count, QStringView one, QStringView other,
                   std::optional<QStringView> zero = std::nullopt) const;

private:
    bool isOne(qint64 count) const;

    std::unique_ptr<icu::PluralRules> rules_;
};
