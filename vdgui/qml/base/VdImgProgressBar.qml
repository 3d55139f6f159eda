import QtQuick 2.12

// A progress bar drawn with two border images.
VdProgressBar {
    id: root
    property string backgroundSource: ""
    property string indicatorSource: ""
    property int borderLeft: 5
    property int borderRight: 5
    property int borderTop: 0
    property int borderBottom: 0

    implicitHeight: measure.sourceSize.height

    Image {
        id: measure
        visible: false
        source: root.backgroundSource
    }
    background: BorderImage {
        source: root.backgroundSource
        border { left: root.borderLeft; right: root.borderRight; top: root.borderTop; bottom: root.borderBottom }
    }
    indicator: BorderImage {
        source: root.indicatorSource
        border { left: root.borderLeft; right: root.borderRight; top: root.borderTop; bottom: root.borderBottom }
    }
}
