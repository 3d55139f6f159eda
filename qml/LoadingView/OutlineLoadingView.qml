import QtQuick 2.12

// Opening a lesson's course material or review: "进入课程资料页" while the
// request is out; then hidden (code 0), a retry (codes below 1000) or a plain
// failure (1000 and above), both with the error text and a cancel button.
CommonLoadingView {
    id: root
    objectName: "outlineLoadingView"

    onRetryClicked: OutlineWindow.RetryJoinOutline()
    onCancelClicked: hide()

    Connections {
        target: typeof OutlineWindow !== "undefined" ? OutlineWindow : null
        ignoreUnknownSignals: true
        function onSignalStartLoading() {
            root.cancel = false
            root.show("loading", "进入课程资料页")
        }
        function onSignalStopLoading(code, error) {
            if (code === 0) {
                root.hide()
                return
            }
            root.cancel = true
            root.show(code < 1000 ? "retry" : "failure", error)
        }
    }
}
