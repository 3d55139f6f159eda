import QtQuick 2.12
import "../base"

// A picture button of the course screens: a four-state picture (normal,
// hovered, pressed, disabled) cut by the image provider. It takes no focus on
// press, so that the arrow keys stay with the course screen.
VdButton {
    property real zoom: 1
    property string picture: ""

    width: 160 * zoom
    height: 56 * zoom
    buttonImage: picture === "" ? "" : ResourceUrl + picture
    activeFocusOnPress: false
}
