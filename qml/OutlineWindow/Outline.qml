import QtQuick 2.12
import "../base"
import "../LoadingView"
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
    // A media player's error goes to the main window's log as
    // "<page>_<player> onError: <number> <text>".
    function logMediaError(name, error, errorString) {
        if (typeof MainView !== "undefined")
            MainView.onQmlLogInfo(name + " onError: " + error + " " + errorString)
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
        else if (pageLoader.item && typeof pageLoader.item.pageEntered === "function")
            pageLoader.item.pageEntered()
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
            reviewLoading.showState("loading", "进入复习中")
        }
        function onResponseGetReviewRecord(code, error, result) {
            if (code === 0) {
                var answer = outline.parsed(result)
                var review = answer.reviewData || {}
                if (review.reviewNum === undefined)
                    review.reviewNum = 0
                outline.objReview = review
                outline.objReviewRecord = answer.reviewRecord || {}
                reviewLoading.showState("null", "")
                outline.showReview()
            } else {
                reviewLoading.showState(code < 1000 ? "retry" : "failure", error)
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

    // The review request's own loading view: no cancel button while the
    // request is out; retry (codes below 1000) or failure with the cancel
    // button once it failed.
    CommonLoadingView {
        id: reviewLoading
        objectName: "reviewLoading"
        function showState(state, text) {
            if (state === "null") {
                hide()
                return
            }
            cancel = state !== "loading"
            show(state, text)
        }
        onRetryClicked: outline.review()
        onCancelClicked: hide()
    }

    CvUnLockMediaPlayerLoading {
        id: unlockMediaPlayerLoading
    }
}
