import QtQuick 2.12
import "../base"
import "AccountInfoShowViewApi.js" as Api

// The information page: English name, age, level and the lessons left of
// each course kind, with sign-out, purchase and self test.
Item {
    id: page
    objectName: "accountInfoShowView"
    property string stackid: "accountInfoShowView"
    readonly property real zm: Zoom
    property var fields: Api.emptyFields()

    anchors.fill: parent

    function refresh() {
        if (visible)
            AccountMgr.GetUserInfo()
    }

    Component.onCompleted: {
        fields = Api.emptyFields()
        refresh()
    }

    Connections {
        target: AccountMgr
        function onResponseGetUserInfo(code, error, result) {
            if (code !== 0)
                return
            var got = Api.fieldsOf(result)
            if (got)
                page.fields = got
        }
        function onResponseLogOut(code, error, result) {}
    }

    Image {
        id: panel
        objectName: "infoPanel"
        anchors.centerIn: parent
        width: 900 * zm
        height: 620 * zm
        source: ResourceUrl + "NewUi/accountInfo/panel.png"

        VdText {
            objectName: "infoTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 28 * page.zm
            text: "个人资料"
            font.family: "Microsoft YaHei"
            font.pixelSize: 36 * page.zm
            font.bold: true
            color: "#FFFFFF"
        }
        VdButton {
            objectName: "infoClose"
            x: parent.width - 76 * page.zm
            y: 26 * page.zm
            width: 48 * page.zm
            height: 48 * page.zm
            buttonImage: ResourceUrl + "NewUi/accountInfo/close.png"
            onClicked: viewContainer.pop()
        }

        Image {
            objectName: "infoAvatar"
            x: 80 * page.zm
            y: 150 * page.zm
            width: 160 * page.zm
            height: 160 * page.zm
            source: ResourceUrl + "NewUi/accountInfo/avatar.png"
        }
        Item {
            objectName: "nameArea"
            x: 80 * page.zm
            y: 330 * page.zm
            width: 300 * page.zm
            height: 56 * page.zm
            VdText {
                id: nameText
                objectName: "nameText"
                anchors.verticalCenter: parent.verticalCenter
                text: page.fields.name
                font.family: "Microsoft YaHei"
                font.pixelSize: 34 * page.zm
                font.bold: true
                color: "#7C553F"
            }
            Image {
                anchors.left: nameText.right
                anchors.leftMargin: 12 * page.zm
                anchors.verticalCenter: parent.verticalCenter
                width: 36 * page.zm
                height: 36 * page.zm
                source: ResourceUrl + "NewUi/accountInfo/edit.png/4,0"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: accountInfo.addStack("accountInfoEditView", {})
            }
        }
        VdText {
            objectName: "ageText"
            x: 80 * page.zm
            y: 396 * page.zm
            text: page.fields.age
            font.family: "Microsoft YaHei"
            font.pixelSize: 26 * page.zm
            color: "#B08A6E"
        }

        Column {
            x: 430 * page.zm
            y: 150 * page.zm
            spacing: 22 * page.zm
            VdText {
                objectName: "levelText"
                text: page.fields.level
                font.family: "Microsoft YaHei"
                font.pixelSize: 28 * page.zm
                color: "#7C553F"
            }
            VdText {
                objectName: "mainRemainText"
                text: page.fields.main
                font.family: "Microsoft YaHei"
                font.pixelSize: 28 * page.zm
                color: "#7C553F"
            }
            VdText {
                objectName: "intensiveRemainText"
                text: page.fields.intensive
                font.family: "Microsoft YaHei"
                font.pixelSize: 28 * page.zm
                color: "#7C553F"
            }
            VdText {
                objectName: "campRemainText"
                text: page.fields.camp
                font.family: "Microsoft YaHei"
                font.pixelSize: 28 * page.zm
                color: "#7C553F"
            }
            VdText {
                objectName: "aiRemainText"
                visible: typeof ClassMgr !== "undefined" && ClassMgr !== null && ClassMgr.aiStatus === true
                text: page.fields.ai
                font.family: "Microsoft YaHei"
                font.pixelSize: 28 * page.zm
                color: "#7C553F"
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - 120 * page.zm
            spacing: 40 * page.zm
            VdButton {
                objectName: "logoutButton"
                width: 240 * page.zm
                height: 72 * page.zm
                customLabel: true
                buttonImage: ResourceUrl + "NewUi/accountInfo/btn_cream.png"
                onClicked: {
                    var popup = accountInfo.addStack("LogoutView", { "text": "确定退出登录？" })
                    if (!popup)
                        return
                    if (popup.signalClickYes)
                        popup.signalClickYes.connect(function() {
                            accountInfo.pop()
                            AccountMgr.LogOut()
                        })
                    if (popup.signalClickNo)
                        popup.signalClickNo.connect(function() { accountInfo.pop() })
                }
                VdText {
                    anchors.centerIn: parent
                    text: "退出登录"
                    font.family: "Microsoft YaHei"
                    font.pixelSize: 26 * page.zm
                    color: "#7C553F"
                }
            }
            VdButton {
                objectName: "purchaseButton"
                width: 240 * page.zm
                height: 72 * page.zm
                customLabel: true
                buttonImage: ResourceUrl + "NewUi/accountInfo/btn_orange.png"
                onClicked: {
                    var popup = accountInfo.addStack("QrcodePopup", { "text": "扫描二维码进行购课",
                                                                      "qrcode": AccountMgr.purchaseQrUrl() })
                    if (popup && popup.signalClickYes)
                        popup.signalClickYes.connect(function() { viewContainer.pop() })
                }
                VdText {
                    anchors.centerIn: parent
                    text: "购买课程"
                    font.family: "Microsoft YaHei"
                    font.pixelSize: 26 * page.zm
                    color: "#FFFFFF"
                }
            }
            VdButton {
                objectName: "selfTestButton"
                width: 240 * page.zm
                height: 72 * page.zm
                customLabel: true
                buttonImage: ResourceUrl + "NewUi/accountInfo/btn_orange.png"
                onClicked: RankLevelWindow.startRank()
                VdText {
                    anchors.centerIn: parent
                    text: "能力自测"
                    font.family: "Microsoft YaHei"
                    font.pixelSize: 26 * page.zm
                    color: "#FFFFFF"
                }
            }
        }
    }
}
