import QtQuick

// A text the user reads on its own (a title, an explanation, a number, an error line). A
// plain Text is missing from the accessibility tree; this one is there as static text under
// its own words, and a title says it is a heading by setting Accessible.role. A label inside
// a control stays a plain Text: the control's name already says it.
Text {
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
