import QtQuick 2.12

// The in-class help menu: problem menu (0), student choice (1), description
// (2), sent with the prepared answers (3). Every show starts at the menu; a
// press outside the panels closes the view.
Item {
    // The view that shows this file (its context property may be shadowed by the file's own type name).
    property var view: null
    id: root
    objectName: "root"

    property var issuesObj: []
    property var issueSel: null
    property var studentsObj: []
    property string targets: ""
    property int nState: 0
    property bool b_block_camera: false
    // The students listed in the choice panel and their ticks.
    property var listed: []
    property var ticks: []
    property bool studentOkEnabled: false

    readonly property string blockCameraTitle: "BLOCK_CAMERA_ENTIRELY"

    function tr(key) {
        return GlobalLanguage ? GlobalLanguage.GetTranslationStr(key) : key
    }

    // Seated students (positive seat) first by seat, then the rest in order.
    function sortStudents(list) {
        var seated = []
        var others = []
        for (var i = 0; i < list.length; ++i) {
            if (list[i].studentIndex > 0)
                seated.push(list[i])
            else
                others.push(list[i])
        }
        seated.sort(function(a, b) { return a.studentIndex - b.studentIndex })
        return seated.concat(others)
    }

    function parseJson(text, fallback) {
        try {
            var value = JSON.parse(text)
            return value === null || value === undefined ? fallback : value
        } catch (e) {
            return fallback
        }
    }

    function reset(issue, students) {
        nState = 0
        issueSel = null
        targets = ""
        b_block_camera = false
        var issues = parseJson(issue, {})
        issuesObj = Array.isArray(issues.issues) ? issues.issues : []
        var studentList = parseJson(students, [])
        studentsObj = sortStudents(Array.isArray(studentList) ? studentList : [])
        refreshStudentChoice()
    }

    // The listed students and their first ticks for the chosen problem.
    function refreshStudentChoice() {
        var list = []
        var t = []
        for (var i = 0; i < studentsObj.length; ++i) {
            var s = studentsObj[i]
            if (b_block_camera && !(s.studentIndex > 0))
                continue
            list.push(s)
            t.push(b_block_camera && s.bViolatedVideo === true)
        }
        listed = list
        ticks = t
        refreshStudentOk()
    }

    function refreshStudentOk() {
        var any = false
        for (var i = 0; i < ticks.length; ++i)
            any = any || ticks[i]
        studentOkEnabled = b_block_camera || any
    }

    function setTicked(i, on) {
        var t = ticks.slice()
        t[i] = on
        ticks = t
        refreshStudentOk()
    }

    function chooseIssue(i) {
        var issue = issuesObj[i]
        if (!issue)
            return
        issueSel = issue
        b_block_camera = issue.title === blockCameraTitle
        if (b_block_camera)
            root.view.RecordClickHelp(issue.title, issue.desc, "")
        refreshStudentChoice()
        if (issue.operation === 0)
            nState = 3
        else if (issue.operation === 1)
            nState = 1
        else if (issue.operation === 2)
            nState = 2
    }

    function studentOk() {
        if (!studentOkEnabled)
            return
        var out = []
        if (b_block_camera) {
            for (var i = 0; i < studentsObj.length; ++i) {
                var s = studentsObj[i]
                var ticked = false
                for (var k = 0; k < listed.length; ++k) {
                    if (listed[k].studentId === s.studentId)
                        ticked = ticks[k] === true
                }
                out.push({ "userId": s.studentId, "isViolationOfVideo": ticked })
            }
        } else {
            for (var j = 0; j < listed.length; ++j) {
                if (ticks[j])
                    out.push(listed[j].studentId)
            }
        }
        targets = JSON.stringify(out)
        nState = 3
        root.view.RecordClickHelp(issueSel.title, issueSel.desc, "ok")
    }

    function studentCancel() {
        if (b_block_camera)
            root.view.RecordClickHelp(issueSel.title, issueSel.desc, "cancel")
        root.view.hideView()
    }

    function detailOk() {
        if (detailEdit.text === "")
            return
        issueSel.desc = detailEdit.text
        nState = 3
    }

    onNStateChanged: {
        if (nState === 2)
            detailEdit.text = ""
        if (nState === 3 && issueSel) {
            answers.model = Array.isArray(issueSel.answers) ? issueSel.answers : []
            root.view.UploadIssue(issueSel.title, issueSel.desc, targets)
        }
    }

    Connections {
        target: root.view
        function onSignalShowView(issue, students) { root.reset(issue, students) }
    }

    // A press outside the panels closes the view.
    MouseArea {
        anchors.fill: parent
        onPressed: root.view.hideView()
    }

    Item {
        id: design
        width: 1440
        height: 810
        scale: Zoom
        transformOrigin: Item.TopLeft

        // Problem menu.
        Item {
            id: menu
            objectName: "menu"
            visible: root.nState === 0
            x: 1070
            y: 58
            width: 320
            height: menuColumn.height + 40
            MouseArea { anchors.fill: parent }
            Image {
                x: 206
                y: -14
                width: 28
                height: 16
                source: ResourceUrl + "ClassWindow/issue/pointer.png"
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: "#FFFBF1"
                border.color: "#e8d5bf"
            }
            Column {
                id: menuColumn
                x: 20
                y: 20
                spacing: 8
                Repeater {
                    model: root.issuesObj
                    Rectangle {
                        objectName: "issue" + index
                        width: 280
                        height: 40
                        radius: 20
                        color: issueArea.containsMouse ? "#ffe9c7" : "#fff3de"
                        DesignText {
                            anchors.centerIn: parent
                            text: modelData.desc
                            fontIndex: (modelData.title === root.blockCameraTitle ? "ClassWindow_d5330020#"
                                                                                 : "ClassWindow_7e482520#") + 1
                        }
                        MouseArea {
                            id: issueArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: root.chooseIssue(index)
                        }
                    }
                }
            }
        }

        // Student choice.
        Panel {
            id: studentPanel
            objectName: "studentPanel"
            visible: root.nState === 1
            width: 480
            height: 350
            title: "Select the student with problem"
            okEnabled: root.studentOkEnabled
            onOk: root.studentOk()
            onCancel: root.studentCancel()
            Column {
                x: 40
                y: 70
                spacing: 10
                Repeater {
                    model: root.listed
                    Row {
                        objectName: "student" + index
                        spacing: 10
                        Rectangle {
                            width: 24
                            height: 24
                            radius: 4
                            border.color: "#7e4825"
                            color: root.ticks[index] ? "#ffbb37" : "white"
                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.setTicked(index, !root.ticks[index])
                            }
                        }
                        DesignText {
                            text: modelData.studentIndex > 0 ? modelData.studentIndex + "-" + modelData.studentName
                                                             : modelData.studentName
                            fontIndex: (modelData.studentIndex > 0 ? "ClassWindow_7e482520#" : "ClassWindow_ad988a20#") + 1
                        }
                    }
                }
            }
        }

        // Description.
        Panel {
            id: detailPanel
            objectName: "detailPanel"
            visible: root.nState === 2
            width: 480
            height: 350
            title: root.issueSel ? root.issueSel.desc : ""
            okEnabled: detailEdit.text !== ""
            onOk: root.detailOk()
            onCancel: root.view.hideView()
            Rectangle {
                x: 40
                y: 70
                width: 400
                height: 180
                radius: 8
                border.color: "#e8d5bf"
                TextEdit {
                    id: detailEdit
                    objectName: "detailEdit"
                    anchors.fill: parent
                    anchors.margins: 10
                    wrapMode: TextEdit.Wrap
                    font.family: "Microsoft YaHei"
                    font.pixelSize: 18
                    color: "#7e4825"
                }
                DesignText {
                    objectName: "detailHint"
                    anchors.fill: parent
                    anchors.margins: 10
                    visible: detailEdit.text === ""
                    wrapMode: Text.Wrap
                    text: root.tr("IDS_CLASSTIPS_ISSUE_DETAIL")
                    fontIndex: "ClassWindow_ad988a20#1"
                }
            }
        }

        // Sent: the prepared answers.
        Panel {
            id: sentPanel
            objectName: "sentPanel"
            visible: root.nState === 3
            width: 570
            height: 355
            title: root.issueSel ? root.issueSel.desc : ""
            hasCancel: false
            onOk: root.view.hideView()
            Column {
                x: 40
                y: 70
                width: 490
                spacing: 8
                Repeater {
                    id: answers
                    objectName: "answers"
                    DesignText {
                        width: 490
                        wrapMode: Text.Wrap
                        text: modelData
                        fontIndex: "ClassWindow_7e482520#1"
                    }
                }
            }
        }
    }

    // A centred panel with a title, OK and an optional cancel; it swallows presses.
    component Panel: Item {
        id: panel
        property string title
        property bool okEnabled: true
        property bool hasCancel: true
        signal ok()
        signal cancel()
        anchors.centerIn: parent
        MouseArea { anchors.fill: parent }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: "#FFFBF1"
            border.color: "#e8d5bf"
        }
        DesignText {
            x: 20
            y: 20
            width: panel.width - 40
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: panel.title
            fontIndex: "ClassWindow_7e482524#1"
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            spacing: 40
            Image {
                objectName: "cancelButton"
                visible: panel.hasCancel
                width: 150
                height: 48
                source: ResourceUrl + "ClassWindow/CommonPopup/popup_btn_cancel.png/4,0"
                MouseArea { anchors.fill: parent; onClicked: panel.cancel() }
            }
            Image {
                objectName: "okButton"
                width: 150
                height: 48
                source: ResourceUrl + "ClassWindow/CommonPopup/popup_btn_ok.png/4," + (panel.okEnabled ? 0 : 3)
                MouseArea { anchors.fill: parent; enabled: panel.okEnabled; onClicked: panel.ok() }
            }
        }
    }
}
