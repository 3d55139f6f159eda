import QtQuick 2.12

// The lobby's progress of a class join, after the door keeper's signals:
// loading with its progress texts; on a failed finish a retry (codes below
// 1000) or a plain failure; the cancel button abandons the join.
CommonLoadingView {
    id: root
    objectName: "joinClassLoadingView"
    cancel: true

    onRetryClicked: ClassroomDoorKeeper.RetryJoinCourse()
    onCancelClicked: ClassroomDoorKeeper.CancelJoinCourse()

    Connections {
        target: typeof ClassroomDoorKeeper !== "undefined" ? ClassroomDoorKeeper : null
        ignoreUnknownSignals: true
        function onSignalJoinStarted() { root.show("loading", "") }
        function onSignalJoinProgress(progress) { root.tips_text = progress }
        function onSignalJoinFinished(code, error) {
            if (code === 0)
                root.hide()
            else
                root.show(code < 1000 ? "retry" : "failure", error)
        }
        function onSignalJoinStoped() { root.hide() }
    }
}
