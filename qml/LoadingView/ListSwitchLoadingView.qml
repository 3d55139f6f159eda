import QtQuick 2.12
import "../Loading"
import "../common/Common.js" as Common

// The switch between two course screens: a request for another type than the
// one on show runs the cloud transition, and at its middle the owner reloads
// the course screen (switchMiddle). A failed answer offers a retry.
Item {
    id: root
    objectName: "listSwitchLoadingView"
    anchors.fill: parent
    visible: transform.running || failure.visible
    property var request: null

    signal switchMiddle()

    Transform {
        id: transform
        onLoadingCloudIng: root.switchMiddle()
    }

    CommonLoadingView {
        id: failure
        cancel: true
        onRetryClicked: {
            hide()
            if (root.request)
                ClassMgr.GetCourseList(root.request.type, root.request.level, root.request.stage, root.request.stageId)
        }
        onCancelClicked: hide()
    }

    Connections {
        target: ClassMgr
        ignoreUnknownSignals: true
        function onSignalGetCourseList(bLogin, nType, nLevel, nStage, nStageId) {
            if (bLogin || nType === ClassMgr.showType)
                return
            root.request = { "type": nType, "level": nLevel, "stage": nStage, "stageId": nStageId }
            failure.hide()
            transform.startAnimation()
        }
        function onResponseGetCourseList(code, nType) {
            if (!root.request || nType !== root.request.type || code === 0)
                return
            failure.show("retry", Common.tr(GlobalLanguage, "IDS_GET_CLASSINFO_FAILED"))
        }
    }
}
