import QtQuick 2.12
import QtTest 1.2

// Every file of the set is served from qrc:/qml/base/ and builds.
Item {
    id: top
    width: 400
    height: 300

    TestCase {
        name: "Bundle"
        when: windowShown

        function test_component_data() {
            var names = [
                "CvAnimateText", "CvButton", "CvHorseRaceLamp", "CvMouseFilter", "CvRemoteImage", "CvScrollText",
                "CvUnLockMediaPlayer", "CvUnLockMediaPlayerLoading", "TransImageFrame", "VdAniProgressBar",
                "VdButton", "VdCheckBox", "VdCircleProgressBar", "VdColorFrame", "VdComboBox", "VdCustomToolTip",
                "VdDatePicker", "VdDraggableProgressBar", "VdEdit", "VdFrame", "VdFrameImage", "VdGridView",
                "VdHotKeyEdit", "VdImgProgressBar", "VdItemButton", "VdLabel", "VdMoveableGridView",
                "VdMultiEdit", "VdProgressBar", "VdRadioButton", "VdRadiusImage", "VdScrollView", "VdStackView",
                "VdText", "VdTextArea", "VdTextButton", "VdTimer", "VdTooltipItem", "VdVolumebar", "VdWheelList"
            ]
            return names.map(function(n) { return { tag: n, name: n } })
        }
        function test_component(data) {
            var component = Qt.createComponent("qrc:/qml/base/" + data.name + ".qml")
            compare(component.status, Component.Ready, component.errorString())
            var object = createTemporaryObject(component, top)
            verify(object !== null, data.name)
        }

        function test_style() {
            var component = Qt.createComponent("qrc:/qml/base/VdScrollViewStyle.qml")
            compare(component.status, Component.Ready, component.errorString())
        }
    }
}
