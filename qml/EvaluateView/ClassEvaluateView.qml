import QtQuick 2.12
import QtQuick.Window 2.2
import "../ClassWindow"
import "ClassEvaluateView.js" as Eva

// The lesson rating screen, in class (CClassEvaluateView, bInClass true) and
// pushed by the lobby for a finished lesson (bInClass false; the lobby pops
// it on closeRequested). Pages: main, certificate, thanks; the certificate
// can be shown over the whole screen.
Rectangle {
    // The view that shows this file (its context property may be shadowed by the file's own type name).
    property var view: null
    id: root
    objectName: "evaluateRoot"
    color: "#99000000"
    width: 1440
    height: 810

    property string stackid: "ClassEvaluateView"
    property int ts: 0
    property int courseType: 0
    property int bgIndex: 1
    property bool bInClass: false
    property bool evaluated: false
    property bool certificate: false
    property int courseIndex: -1
    property string classRoomId: ""
    property string url_certificate: "NewUi/dialogs/img_certificate_bg.png"
    property bool url_certificate_loaded: false
    property string teacherName: ""
    property string url_photo: ""
    property real nStartTime_: 0
    property int nCoursetype_: 0
    property int showType: 0
    property string page: "main"
    property bool fullScreen: false
    property string toastText: ""

    // "ClassMgr" and the lobby's lesson list models; a test may hand in its own.
    property var classManager: typeof ClassMgr === "undefined" ? null : ClassMgr
    property var mainListModel: typeof mainDetailListModel === "undefined" ? null : mainDetailListModel
    property var intensiveListModel: typeof intensiveDetailListModel === "undefined" ? null
                                                                                     : intensiveDetailListModel
    readonly property var inClassView: root.view

    // The lobby pops the screen from its popup stack.
    signal closeRequested()

    function imageUrl(url) {
        return url.indexOf("http://") === 0 || url.indexOf("https://") === 0 ? url : ResourceUrl + url
    }

    // Only the screen on show answers the upload.
    function onScreen() {
        return root.visible && (root.Window.window ? root.Window.window.visible : true)
    }

    function resetScreen() {
        root.visible = true
        page = "main"
        fullScreen = false
        network.clear()
        teacher.clear()
        bgIndex = 1
        comment.text = ""
        toastTimer.stop()
        toastText = ""
    }

    function fill(startMs, type, content, roomId) {
        resetScreen()
        ts = Eva.startSeconds(startMs)
        courseType = type
        var tags = Eva.parseTags(content)
        teacher.setPairs(tags.teacher)
        network.setPairs(tags.network)
        if (roomId !== undefined)
            classRoomId = roomId
    }

    function showToast(text) {
        toastText = text
        toastTimer.restart()
    }

    function submit() {
        if (teacher.nEvaIndex < 0)
            return
        if (Eva.commentRefused(teacher.nEvaIndex, comment.text)) {
            showToast(Eva.refusal)
            return
        }
        page = ""
        toastTimer.stop()
        toastText = ""
        classManager.UploadEvaluation(courseType, ts * 1000, Eva.score(teacher.nEvaIndex),
                                      JSON.stringify(teacher.selectedTags()), comment.text,
                                      Eva.score(network.nEvaIndex), JSON.stringify(network.selectedTags()))
    }

    function closeScreen() {
        finishTimer.stop()
        resetScreen()
        root.visible = false
        if (bInClass) {
            if (inClassView)
                inClassView.hideView()
        } else {
            closeRequested()
        }
    }

    function markEvaluated() {
        if (showType === 2 && mainListModel)
            mainListModel.SetEvaluated(courseIndex, true)
        else if (showType === 4 && intensiveListModel)
            intensiveListModel.SetEvaluated(courseIndex, true)
    }

    function openCertificate() {
        page = "certificate"
        if (!url_certificate_loaded && classManager)
            classManager.GetTeacherCertificate(classRoomId)
    }

    Component.onCompleted: {
        if (bInClass || !classManager)
            return
        if (!evaluated)
            classManager.GetUserTagList(nCoursetype_, nStartTime_)
        if (certificate)
            classManager.GetTeacherCertificate(classRoomId)
        if (evaluated)
            page = "certificate"
    }

    Connections {
        target: root.inClassView
        ignoreUnknownSignals: true
        function onSignalShowView(nStartTime, nCourseType, sContent, classRoomId, bCertificate) {
            root.certificate = bCertificate
            root.url_certificate_loaded = false
            root.fill(nStartTime, nCourseType, sContent, classRoomId)
        }
    }

    Connections {
        target: root.classManager
        ignoreUnknownSignals: true
        function onResponseGetUserTagList(inClass, code, error, result) {
            if (inClass)
                return
            if (root.bInClass) {
                root.visible = false // the lobby's copy answers
                return
            }
            if (code === 0)
                root.fill(root.nStartTime_, root.nCoursetype_, result)
        }
        function onResponseUploadEvaluation(code, error, result) {
            if (!root.onScreen())
                return
            if (code === 0) {
                root.page = "thanks"
                finishTimer.restart()
                if (!root.bInClass)
                    root.markEvaluated()
            } else {
                root.closeScreen()
            }
        }
        function onResponseTeacherCertificate(code, error, result) {
            if (code !== 0)
                return
            var json
            try { json = JSON.parse(result) } catch (e) { return }
            if (json === null || typeof json !== "object" || Array.isArray(json))
                return
            if (json.teacherCertificateUrl)
                root.url_certificate = json.teacherCertificateUrl
            root.teacherName = json.teacherName ? String(json.teacherName) : ""
            if (json.profilePhotoUrl)
                root.url_photo = json.profilePhotoUrl
            root.url_certificate_loaded = true
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
    }

    Timer {
        id: toastTimer
        interval: 2500
        onTriggered: root.toastText = ""
    }
    Timer {
        id: finishTimer
        objectName: "finishTimer"
        interval: 3000
        onTriggered: root.closeScreen()
    }

    Item {
        id: design
        width: 1440
        height: 810
        anchors.centerIn: parent
        scale: Zoom

        // Main page.
        Item {
            id: mainPage
            objectName: "mainPage"
            visible: root.page === "main"
            width: 720
            height: 563 + (root.bgIndex - 1) * 95
            anchors.centerIn: parent

            Image {
                anchors.fill: parent
                source: ResourceUrl + "NewUi/dialogs/evaluate_bg" + root.bgIndex + ".png"
            }
            DesignText {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 28
                text: "课程评价"
                fontIndex: "NewUi_73483022#1"
            }
            Image {
                objectName: "closeButton"
                x: parent.width - 58
                y: 18
                width: 38
                height: 38
                source: ResourceUrl + "NewUi/common/close.png"
                MouseArea { anchors.fill: parent; onClicked: root.closeScreen() }
            }
            Image {
                objectName: "certificateButton"
                visible: root.certificate
                x: 24
                y: 18
                width: 150
                height: 44
                source: ResourceUrl + "NewUi/dialogs/teacher_certificate.png"
                MouseArea { anchors.fill: parent; onClicked: root.openCertificate() }
            }
            Column {
                x: 40
                y: 90
                spacing: 16
                EvaluateStar {
                    id: network
                    objectName: "network"
                    title: "网络质量"
                    show_index: 0
                    onBgDelta: root.bgIndex += delta
                }
                EvaluateStar {
                    id: teacher
                    objectName: "teacher"
                    title: "老师评价"
                    show_index: 3
                    onBgDelta: root.bgIndex += delta
                }
                Rectangle {
                    width: 640
                    height: 140
                    radius: 10
                    color: "#fffaf0"
                    border.color: "#e8d5bf"
                    TextEdit {
                        id: comment
                        objectName: "comment"
                        anchors.fill: parent
                        anchors.margins: 12
                        wrapMode: TextEdit.Wrap
                        font.family: "Microsoft YaHei"
                        font.pixelSize: 18
                        color: "#7e4825"
                        // At most 50 characters.
                        onTextChanged: {
                            if (text.length > 50) {
                                var at = cursorPosition
                                text = text.substring(0, 50)
                                cursorPosition = Math.min(at, 50)
                            }
                        }
                    }
                    DesignText {
                        objectName: "commentHint"
                        anchors.fill: parent
                        anchors.margins: 12
                        visible: comment.text === ""
                        wrapMode: Text.Wrap
                        text: Eva.hintText(teacher.nEvaIndex)
                        fontIndex: "NewUi_b68a6d20#1"
                    }
                }
            }
            Image {
                objectName: "submitButton"
                property bool enabled: teacher.nEvaIndex >= 0
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 30
                width: 240
                height: 64
                source: ResourceUrl + "NewUi/dialogs/evaluate_submit.png/4," + (enabled ? 0 : 3)
                MouseArea { anchors.fill: parent; enabled: parent.enabled; onClicked: root.submit() }
            }
        }

        // Thank-you box.
        Item {
            objectName: "thanksBox"
            visible: root.page === "thanks"
            width: 200
            height: 160
            anchors.centerIn: parent
            Image {
                anchors.fill: parent
                source: ResourceUrl + "NewUi/dialogs/evaluate_finish.png"
            }
            DesignText {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 18
                text: "感谢您的耐心评价"
                fontIndex: "NewUi_7e482516#1"
            }
        }

        // Certificate page.
        Item {
            objectName: "certificatePage"
            visible: root.page === "certificate"
            width: 938
            height: 767
            anchors.centerIn: parent
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: "#FFFBF1"
            }
            Image {
                id: certificatePicture
                objectName: "certificatePicture"
                x: 69
                y: 90
                width: 800
                height: 560
                fillMode: Image.PreserveAspectFit
                source: root.imageUrl(root.url_certificate)
                MouseArea {
                    anchors.fill: parent
                    enabled: root.url_certificate_loaded && certificatePicture.status === Image.Ready
                    onClicked: root.fullScreen = true
                }
            }
            Image {
                objectName: "teacherPhoto"
                visible: root.url_photo !== ""
                x: 69
                y: 670
                width: 72
                height: 72
                source: root.url_photo === "" ? "" : root.imageUrl(root.url_photo)
            }
            DesignText {
                objectName: "teacherName"
                x: 160
                y: 690
                text: root.teacherName
                fontIndex: "NewUi_73483022#1"
            }
            Image {
                objectName: "certificateClose"
                x: parent.width - 58
                y: 18
                width: 38
                height: 38
                source: ResourceUrl + "NewUi/common/close.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (root.evaluated)
                            root.closeScreen()
                        else
                            root.page = "main"
                    }
                }
            }
        }

        // The in-screen toast.
        Rectangle {
            objectName: "toast"
            visible: root.toastText !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            y: 385
            width: 360
            height: 40
            radius: 8
            color: "#FFFBF1"
            DesignText {
                anchors.centerIn: parent
                text: root.toastText
                fontIndex: "NewUi_7e482514#1"
            }
        }
    }

    // The certificate over the whole screen.
    Rectangle {
        objectName: "fullScreenCertificate"
        visible: root.fullScreen
        anchors.fill: parent
        color: "black"
        Image {
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            source: root.imageUrl(root.url_certificate)
        }
        MouseArea { anchors.fill: parent; onClicked: root.fullScreen = false }
    }
}
