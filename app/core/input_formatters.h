#pragma once

#include <QChar>
#include <QString>

// Text with `separator` after every run of four characters that has more after it:
// 16 digits become four groups of four, 6 characters 4 + 2, 4 or fewer stay as they are.
QString groupByFour(const QString& text, const QString& separator);

// An account number as the screens show it: groups of four separated by single spaces.
QString groupDigits(const QString& text);

// What a text field shows after an edit: the text and the selection, a caret when both ends
// are equal.
struct FormattedEdit {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;
};

// Filters and groups what is typed or pasted into a field: keeps the allowed characters, at
// most `maximumLength` of them, optionally in upper case, in groups of four joined by the
// separator.
class GroupedInputFormatter {
public:
    using Allow = bool (*)(QChar);

    GroupedInputFormatter(Allow allowTest, int keptAtMost, QString groupSeparator, bool raise)
        : allow_(allowTest),
          maximumLength_(keptAtMost),
          separator_(std::move(groupSeparator)),
          upperCase_(raise) {}

    // The value the field shows instead of `newValue`, with the caret at its end, wherever
    // the edit was made. The old value plays no part.
    FormattedEdit formatEditUpdate(const QString& oldValue, const QString& newValue) const;

    // An ASCII digit.
    static bool isDigit(QChar unit);
    // An ASCII digit, or a code unit whose upper-case form begins with an ASCII capital
    // (ASCII lower case, and letters such as "ı" that upper-case to one).
    static bool isAlnum(QChar unit);

    Allow allow() const { return allow_; }
    int maximumLength() const { return maximumLength_; }
    const QString& separator() const { return separator_; }

private:
    Allow allow_;
    int maximumLength_;
    QString separator_;
    bool upperCase_;
};

// The number log-in field: up to 16 digits in groups of four separated by spaces.
GroupedInputFormatter accountNumberInputFormatter();
// The prepaid-code field: up to 16 letters and digits, upper case, joined by "-".
GroupedInputFormatter redeemCodeInputFormatter();
