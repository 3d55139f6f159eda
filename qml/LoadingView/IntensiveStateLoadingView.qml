import QtQuick 2.12

// The intensive stage state request until its answer; a failure offers a
// retry of the same request.
CommonLoadingView {
    id: root
    objectName: "intensiveStateLoadingView"
    cancel: state === "retry"
    property var request: null

    onRetryClicked: {
        if (request)
            ClassMgr.GetIntensiveStageStatus(request.level, request.stage, request.stageId)
    }
    onCancelClicked: hide()

    Connections {
        target: ClassMgr
        ignoreUnknownSignals: true
        function onSignalGetIntensiveStageStatus(nLevel, nStage, nStageId) {
            root.request = { "level": nLevel, "stage": nStage, "stageId": nStageId }
            root.show("loading", "")
        }
        function onResponseGetIntensiveStageStatus(code, error) {
            if (root.state === "null")
                return
            if (code === 0)
                root.hide()
            else
                root.show("retry", error)
        }
    }
}
