import QtQuick 2.12
import "../common/Common.js" as Common

// The refresh overlay of the course list on show: a request for the type on
// show until its answer; a failed answer offers a retry of the same request.
CommonLoadingView {
    id: root
    objectName: "courseListLoadingView"
    cancel: state === "retry"
    property var request: null

    onRetryClicked: {
        if (request)
            ClassMgr.GetCourseList(request.type, request.level, request.stage, request.stageId)
    }
    onCancelClicked: hide()

    Connections {
        target: ClassMgr
        ignoreUnknownSignals: true
        function onSignalGetCourseList(bLogin, nType, nLevel, nStage, nStageId) {
            if (bLogin || nType !== ClassMgr.showType)
                return
            root.request = { "type": nType, "level": nLevel, "stage": nStage, "stageId": nStageId }
            root.show("loading", Common.tr(GlobalLanguage, "IDS_GET_CLASSINFO"))
        }
        function onResponseGetCourseList(code, nType) {
            if (root.state === "null" || !root.request || nType !== root.request.type)
                return
            if (code === 0)
                root.hide()
            else
                root.show("retry", Common.tr(GlobalLanguage, "IDS_GET_CLASSINFO_FAILED"))
        }
    }
}
