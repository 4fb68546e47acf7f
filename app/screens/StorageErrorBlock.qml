pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// Why the app cannot go on when the secure store fails at start, with the store's own
// error text and a button that runs the start-up check again.
ColumnLayout {
    id: block

    required property string errorText
    required property AppLocalizations texts

    signal retry

    objectName: "storageError"
    spacing: 8

    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: block.texts.storageErrorTitle
        font: ZemoraTheme.titleMedium
        color: ZemoraTheme.onSurface
    }

    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: block.texts.storageErrorExplanation
        font: ZemoraTheme.bodyMedium
        color: ZemoraTheme.onSurfaceVariant
    }

    Label {
        objectName: "storageErrorText"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: block.errorText
        font: ZemoraTheme.bodySmall
        color: ZemoraTheme.onSurfaceVariant
    }

    ZemoraTextButton {
        objectName: "storageErrorRetry"
        Layout.alignment: Qt.AlignHCenter
        text: block.texts.retry
        onClicked: block.retry()
    }
}
