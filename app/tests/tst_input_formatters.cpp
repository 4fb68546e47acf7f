// The grouping of account numbers and codes, for display and while typing.

#include <QSignalSpy>
#include <QTest>

#include "core/grouped_input_formatter_adaptor.h"
#include "core/input_formatters.h"

// Checks how account numbers and codes are cleaned, cut and grouped, from single characters up to
// the text a field shows. The table-driven tests pair a function that fills the rows with one that
// runs once per row. The editing rows go through the formatter chosen by kind and then through the
// QML adaptor, which must agree on the text. The predicate rows pin down which characters survive
// that cleaning, and the last test covers the adaptor's handling of its kind.
class InputFormattersTest : public QObject {
    Q_OBJECT

private slots:
    void groupDigits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("fewer than four") << QStringLiteral("123") << QStringLiteral("123");
        // A full group gets no separator until another character follows it, so four characters
        // come back unchanged.
        QTest::newRow("exactly four, no trailing space")
            << QStringLiteral("1234") << QStringLiteral("1234");
        QTest::newRow("six") << QStringLiteral("123456") << QStringLiteral("1234 56");
        QTest::newRow("eight, no trailing space")
            << QStringLiteral("12345678") << QStringLiteral("1234 5678");
        QTest::newRow("an account number")
            << QStringLiteral("1234567890123456") << QStringLiteral("1234 5678 9012 3456");
        // Grouping here counts characters without filtering them: the space in "ab cdef" is the
        // third of the first four, giving "ab c", a separator, then "def".
        QTest::newRow("any characters count")
            << QStringLiteral("ab cdef") << QStringLiteral("ab c def");
    }

    void groupDigits() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The leading colons are needed because this test slot has the same name and would
        // otherwise hide the free function.
        QCOMPARE(::groupDigits(text), expected);
    }

    void formatEditUpdate_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("oldValue");
        QTest::addColumn<QString>("newValue");
        QTest::addColumn<QString>("expected");

        const QString number = QStringLiteral("accountNumber");
        const QString code = QStringLiteral("code");
        QTest::newRow("number: pasted with hyphens")
            << number << QString() << QStringLiteral("1234-5678-9012-3456")
            << QStringLiteral("1234 5678 9012 3456");
        // Filtering comes before grouping: "12a3.4 b5" is reduced to 12345 and only then split
        // into "1234 5".
        QTest::newRow("number: letters and punctuation dropped")
            << number << QString() << QStringLiteral("12a3.4 b5") << QStringLiteral("1234 5");
        QTest::newRow("number: twenty digits cut to sixteen")
            << number << QString() << QStringLiteral("12345678901234567890")
            << QStringLiteral("1234 5678 9012 3456");
        QTest::newRow("number: typing the fifth digit regroups")
            << number << QStringLiteral("1234") << QStringLiteral("12345")
            << QStringLiteral("1234 5");
        // Backspace over the 5 leaves "1234 " in the field. The separator goes with it, as it is
        // put back only when a fifth digit exists.
        QTest::newRow("number: deleting back over a group")
            << number << QStringLiteral("1234 5") << QStringLiteral("1234 ")
            << QStringLiteral("1234");
        // Groups are rebuilt from all the digits, not patched in place: 12934 5678 becomes
        // 129345678, then 1293, 4567 and 8.
        QTest::newRow("number: edit in the middle")
            << number << QStringLiteral("1234 5678") << QStringLiteral("12934 5678")
            << QStringLiteral("1293 4567 8");
        // The middle character is an Arabic-Indic digit, which Unicode counts as a digit, so a
        // check by Unicode category would wrongly keep it.
        QTest::newRow("number: other scripts' digits are not digits")
            << number << QString() << QStringLiteral("1٢3４") << QStringLiteral("13");
        QTest::newRow("number: a surrogate pair is dropped whole")
            << number << QString() << QStringLiteral("12😀34") << QStringLiteral("1234");
        QTest::newRow("code: lower case raised and grouped")
            << code << QString() << QStringLiteral("ab12cd") << QStringLiteral("AB12-CD");
        QTest::newRow("code: spaces and punctuation dropped")
            << code << QString() << QStringLiteral("ab1 2-c.d") << QStringLiteral("AB12-CD");
        // Twenty letters are cut to sixteen after the spaces are gone; the limit counts kept
        // characters, not the separators.
        QTest::newRow("code: pasted with spaces, cut to sixteen")
            << code << QString() << QStringLiteral("abcd efgh ijkl mnop qrst")
            << QStringLiteral("ABCD-EFGH-IJKL-MNOP");
        QTest::newRow("code: letters that upper-case to an ASCII capital")
            << code << QString() << QStringLiteral("ıſ12") << QStringLiteral("IS12");
        QTest::newRow("code: letters that upper-case to something else")
            << code << QString() << QStringLiteral("éñ12жω") << QStringLiteral("12");
        QTest::newRow("code: a surrogate pair is dropped whole")
            << code << QString() << QStringLiteral("a𝐀b") << QStringLiteral("AB");
        // A letter whose upper case is longer keeps one character: the field never passes
        // sixteen characters nor shows anything but ASCII letters and digits.
        QTest::newRow("code: sixteen sharp s stay sixteen")
            << code << QString() << QString(16, QChar(u'ß'))
            << QStringLiteral("SSSS-SSSS-SSSS-SSSS");
        // The first letter upper-cases to J plus a combining caron and the ligature to FF; only
        // the first character of each is kept, giving "JF".
        QTest::newRow("code: no combining mark from an expanding letter")
            << code << QString() << QStringLiteral("ǰﬀ") << QStringLiteral("JF");
    }

    void formatEditUpdate() {
        QFETCH(QString, kind);
        QFETCH(QString, oldValue);
        QFETCH(QString, newValue);
        QFETCH(QString, expected);

        // Any kind other than "code" falls to the account number formatter, so a misspelt kind in
        // a row would test the wrong one.
        const GroupedInputFormatter formatter = kind == QLatin1String("code")
                                                    ? redeemCodeInputFormatter()
                                                    : accountNumberInputFormatter();
        const FormattedEdit edit = formatter.formatEditUpdate(oldValue, newValue);
        QCOMPARE(edit.text, expected);
        // The caret always lands at the end, whatever was edited.
        QCOMPARE(edit.selectionStart, int(expected.size()));
        // Start and end are equal, so nothing stays selected. The casts give both sides of the
        // comparison the same type, as QCOMPARE requires.
        QCOMPARE(edit.selectionEnd, int(expected.size()));

        // QML gets the same text through the adaptor.
        GroupedInputFormatterAdaptor adaptor;
        // The adaptor is given only the new text, so a row passes only if its result does not
        // depend on the old one.
        adaptor.setKind(kind);
        QCOMPARE(adaptor.format(newValue), expected);
    }

    void predicates_data() {
        QTest::addColumn<QChar>("unit");
        QTest::addColumn<bool>("digit");
        QTest::addColumn<bool>("alnum");

        QTest::newRow("0") << QChar(u'0') << true << true;
        QTest::newRow("9") << QChar(u'9') << true << true;
        QTest::newRow("A") << QChar(u'A') << false << true;
        QTest::newRow("z") << QChar(u'z') << false << true;
        // This row and the next four sit right beside the ASCII ranges for digits and letters,
        // where a bound off by one would show.
        QTest::newRow("slash, just below 0") << QChar(u'/') << false << false;
        QTest::newRow("colon, just above 9") << QChar(u':') << false << false;
        QTest::newRow("at, just below A") << QChar(u'@') << false << false;
        QTest::newRow("bracket, just above Z") << QChar(u'[') << false << false;
        QTest::newRow("backquote, just below a") << QChar(u'`') << false << false;
        QTest::newRow("space") << QChar(u' ') << false << false;
        QTest::newRow("hyphen") << QChar(u'-') << false << false;
        // Counts as alphanumeric through its upper case, I, in line with the code row that turns
        // it into one.
        QTest::newRow("dotless i") << QChar(u'ı') << false << true;
        QTest::newRow("sharp s") << QChar(u'ß') << false << true;
        QTest::newRow("e acute") << QChar(u'é') << false << false;
        // Already upper case and not ASCII, so it is refused; a check made on the lower case would
        // accept it as k.
        QTest::newRow("Kelvin sign") << QChar(u'\u212A') << false << false;
        QTest::newRow("fullwidth digit") << QChar(u'４') << false << false;
        // With the low half below, these are the two units of the bold A in the code row. Refusing
        // each half is what drops the pair whole.
        QTest::newRow("high surrogate") << QChar(u'\xD835') << false << false;
        QTest::newRow("low surrogate") << QChar(u'\xDC00') << false << false;
    }

    void predicates() {
        QFETCH(QChar, unit);
        QFETCH(bool, digit);
        QFETCH(bool, alnum);
        QCOMPARE(GroupedInputFormatter::isDigit(unit), digit);
        QCOMPARE(GroupedInputFormatter::isAlnum(unit), alnum);
    }

    void adaptorWithoutAKnownKindLeavesTheText() {
        GroupedInputFormatterAdaptor adaptor;
        QSignalSpy changes(&adaptor, &GroupedInputFormatterAdaptor::kindChanged);
        // The expected warning must really be logged, or QTest fails the test.
        QTest::ignoreMessage(QtWarningMsg, "GroupedInputFormatterAdaptor: unknown kind \"iban\"");
        adaptor.setKind(QStringLiteral("iban"));
        QCOMPARE(adaptor.format(QStringLiteral("ab 12")), QStringLiteral("ab 12"));
        adaptor.setKind(QStringLiteral("code"));
        adaptor.setKind(QStringLiteral("code"));
        // Two signals for three calls: the unknown kind and the first "code" each count as a
        // change, setting "code" again does not.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(adaptor.format(QStringLiteral("ab 12")), QStringLiteral("AB12"));
    }
};

QTEST_GUILESS_MAIN(InputFormattersTest)
#include "tst_input_formatters.moc"
