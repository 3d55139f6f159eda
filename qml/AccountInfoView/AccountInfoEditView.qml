import QtQuick 2.12
import "../base"
import "AccountInfoEditViewApi.js" as Api

// The English-name editor, a popup over the information page.
Item {
    id: page
    objectName: "accountInfoEditView"
    property string stackid: "accountInfoEditView"
    readonly property real zm: Zoom

    anchors.fill: parent

    Component.onCompleted: {
        nameEdit.text = ""
        if (visible)
            AccountMgr.GetUserInfo()
        nameEdit.forceActiveFocus()
    }

    Connections {
        target: AccountMgr
        function onResponseGetUserInfo(code, error, result) {
            if (code !== 0)
                return
            try {
                var info = JSON.parse(result).studentInfo
                if (info && info.nickName !== undefined)
                    nameEdit.text = String(info.nickName)
            } catch (e) {
            }
        }
        function onResponseSetUserInfo(code, error, result) {
            if (code === 0) accountInfo.pop()
        }
    }

    // The information page stays in sight, dimmed, under the editor.
    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.35
    }
    CvMouseFilter {}
    Image {
        objectName: "editPanel"
        anchors.centerIn: parent
        width: 640 * zm
        height: 400 * zm
        source: ResourceUrl + "NewUi/accountInfo/edit_panel.png"

        VdText {
            objectName: "editTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 36 * page.zm
            text: "修改英文名"
            font.family: "Microsoft YaHei"
            font.pixelSize: 32 * page.zm
            font.bold: true
            color: "#7C553F"
        }
        VdText {
            objectName: "nameLabel"
            x: 60 * page.zm
            y: 134 * page.zm
            text: "英文名"
            font.family: "Microsoft YaHei"
            font.pixelSize: 26 * page.zm
            color: "#7C553F"
        }
        VdEdit {
            id: nameEdit
            objectName: "nameEdit"
            x: 160 * page.zm
            y: 120 * page.zm
            width: 420 * page.zm
            height: 64 * page.zm
            backgroundImage: ResourceUrl + "NewUi/account/input.png"
            bkborderLeft: 32
            bkborderRight: 32
            maximumLength: 15
            placeholderText: Api.kHint
            font.family: "Microsoft YaHei"
            font.pixelSize: 24 * page.zm
            textColor: "#7C553F"
        }
        VdText {
            objectName: "nameHint"
            x: 160 * page.zm
            y: 196 * page.zm
            text: Api.hintText(nameEdit.text)
            font.family: "Microsoft YaHei"
            font.pixelSize: 20 * page.zm
            color: "#F04B3C"
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 270 * page.zm
            spacing: 40 * page.zm
            VdButton {
                objectName: "cancelButton"
                width: 200 * page.zm
                height: 64 * page.zm
                customLabel: true
                buttonImage: ResourceUrl + "NewUi/accountInfo/btn_cream.png"
                onClicked: accountInfo.pop()
                VdText {
                    anchors.centerIn: parent
                    text: "取消"
                    font.family: "Microsoft YaHei"
                    font.pixelSize: 26 * page.zm
                    color: "#7C553F"
                }
            }
            VdButton {
                objectName: "okButton"
                width: 200 * page.zm
                height: 64 * page.zm
                customLabel: true
                buttonImage: ResourceUrl + "NewUi/accountInfo/btn_orange.png"
                enabled: Api.canConfirm(nameEdit.text)
                onClicked: AccountMgr.SetUserInfo(nameEdit.text, 0)
                VdText {
                    anchors.centerIn: parent
                    text: "确定"
                    font.family: "Microsoft YaHei"
                    font.pixelSize: 26 * page.zm
                    color: "#FFFFFF"
                }
            }
        }
    }
}
