import QtQuick 2.12
import "../base"
import "OutlineRules.js" as Rules

// The lesson outline's root: it follows the controller ("OutlineWindow"),
// keeps the outline answer and switches between the course material page,
// the preview and the review. The main window places it above the course
// lists and may give its page transition (Transform) as `pageTransform`;
// without one the pages switch at once.
Item {
    id: outline
    objectName: "outlineRoot"
    anchors.fill: parent
    visible: false

    property int loadtype: 0
    property string topic: ""
    property var objPreview: ({})
    property var objReview: ({})
    property var objReviewRecord: ({})
    property var pageTransform: null
    property string targetPage: ""
    property bool switching: false
    readonly property alias pageItem: pageLoader.item

    function getShowScore(score) {
        return Rules.getShowScore(score)
    }
    function showEmpty() {
        switchTo("")
    }
    function showContent() {
        switchTo("OutlineContent.qml")
    }
    function showPreview() {
        switchTo("OutlinePreview.qml")
    }
    function showReview() {
        switchTo("OutlineReview.qml")
    }
    function review() {
        OutlineWindow.GetReviewRecord()
    }

    function switchTo(page) {
        targetPage = page
        if (pageTransform) {
            switching = true
            pageTransform.startAnimation()
        } else {
            cloudsClosing()
            cloudsClosed()
            cloudsOpened()
        }
    }
    function cloudsClosing() {
        if (targetPage !== "")
            outline.visible = true
    }
    function cloudsClosed() {
        // Showing the same page again loads it anew.
        pageLoader.source = ""
        if (targetPage !== "")
            pageLoader.source = targetPage
    }
    function cloudsOpened() {
        switching = false
        if (targetPage === "")
            outline.visible = false
    }

    function parsed(text) {
        try {
            var value = JSON.parse(text)
            return value && typeof value === "object" ? value : {}
        } catch (e) {
            return {}
        }
    }

    Connections {
        target: outline.pageTransform
        ignoreUnknownSignals: true
        enabled: outline.switching
        function onLoadingCloudStarted() {
            outline.cloudsClosing()
        }
        function onLoadingCloudIng() {
            outline.cloudsClosed()
        }
        function onLoadingCloudFinished() {
            outline.cloudsOpened()
        }
    }

    Connections {
        target: OutlineWindow
        function onSignalStartLoading() {
            outline.loadtype = 0
            outline.objPreview = {}
            outline.objReview = {}
            outline.objReviewRecord = {}
        }
        function onSignalStopLoading(code, error, type, result) {
            outline.loadtype = type
            if (code === 0) {
                var answer = outline.parsed(result)
                outline.topic = answer.topic || ""
                if (answer.previewCode === 0 && answer.previewData) {
                    var preview = answer.previewData
                    if (preview.previewNum === undefined)
                        preview.previewNum = 0
                    outline.objPreview = preview
                }
                if (answer.reviewCode === 0 && answer.reviewData) {
                    var review = answer.reviewData
                    if (review.reviewNum === undefined)
                        review.reviewNum = 0
                    outline.objReview = review
                    if (outline.loadtype === 2)
                        outline.objReviewRecord = answer.reviewRecord || {}
                }
            }
            var previewData = outline.objPreview.preview
            if (outline.loadtype === 0 && previewData && previewData.translationMapNum)
                outline.showContent()
            else if (outline.loadtype === 2)
                outline.showReview()
        }
        function onSignalOffline() {
            outline.showEmpty()
        }
        function onSignalGetReviewRecord() {
            reviewLoading.show("loading", "进入复习中")
        }
        function onResponseGetReviewRecord(code, error, result) {
            if (code === 0) {
                var answer = outline.parsed(result)
                var review = answer.reviewData || {}
                if (review.reviewNum === undefined)
                    review.reviewNum = 0
                outline.objReview = review
                outline.objReviewRecord = answer.reviewRecord || {}
                reviewLoading.show("null", "")
                outline.showReview()
            } else {
                reviewLoading.show(code < 1000 ? "retry" : "failure", error)
            }
        }
    }

    Image {
        anchors.fill: parent
        source: OutlineUrl + "bkSky.png"
    }
    CvMouseFilter {}

    Loader {
        id: pageLoader
        objectName: "pageLoader"
        anchors.fill: parent
    }

    // The review request's own loading view.
    Rectangle {
        id: reviewLoading
        objectName: "reviewLoading"
        property string viewState: "null"
        property string text: ""
        function show(state, text) {
            viewState = state
            reviewLoading.text = text
        }
        visible: viewState !== "null"
        anchors.fill: parent
        color: "#73000000"
        CvMouseFilter {}
        Rectangle {
            anchors.centerIn: parent
            width: 600 * Zoom
            height: 300 * Zoom
            radius: 30 * Zoom
            color: "#fffaf2"
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 70 * Zoom
                width: parent.width - 60 * Zoom
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: reviewLoading.text + (reviewLoading.viewState === "loading" ? "..." : "")
                font.family: "Microsoft YaHei"
                font.pixelSize: 30 * Zoom
                color: "#7e4825"
            }
            Row {
                visible: reviewLoading.viewState === "retry" || reviewLoading.viewState === "failure"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 36 * Zoom
                spacing: 40 * Zoom
                Rectangle {
                    visible: reviewLoading.viewState === "retry"
                    width: 180 * Zoom
                    height: 64 * Zoom
                    radius: height / 2
                    color: "#ec7b3a"
                    Text { anchors.centerIn: parent; text: "重试"; color: "#ffffff"; font.family: "Microsoft YaHei"; font.pixelSize: 28 * Zoom }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: outline.review()
                    }
                }
                Rectangle {
                    width: 180 * Zoom
                    height: 64 * Zoom
                    radius: height / 2
                    color: "#c9b8a6"
                    Text { anchors.centerIn: parent; text: "取消"; color: "#ffffff"; font.family: "Microsoft YaHei"; font.pixelSize: 28 * Zoom }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: reviewLoading.show("null", "")
                    }
                }
            }
        }
    }

    CvUnLockMediaPlayerLoading {
        id: unlockMediaPlayerLoading
    }
}
