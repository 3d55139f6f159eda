import QtQuick 2.12
import QtQuick.Controls 1.4
import "../base"

// The sign-in screens: a background, a mouse filter that closes an open
// dialling-code picker, and the page stack whose first page is the SMS
// sign-in. The stack carries the state all pages share.
Item {
    id: root
    objectName: "AccountView"
    readonly property int kTimerMax: 60
    readonly property real zm: Zoom

    Image {
        objectName: "accountBackground"
        anchors.fill: parent
        source: ResourceUrl + "NewUi/account/login_bg.png"
    }
    CvMouseFilter {
        onClicked: stack.closePicker()
    }
    Image {
        objectName: "accountMascot"
        x: stack.x - 150 * root.zm
        y: stack.y + stack.height - 250 * root.zm
        width: 200 * root.zm
        height: 200 * root.zm
        source: ResourceUrl + "NewUi/account/mascot.png"
    }
    Image {
        objectName: "accountPanel"
        anchors.fill: stack
        source: ResourceUrl + "NewUi/account/panel.png"
    }

    StackView {
        id: stack
        objectName: "accountStack"
        width: 806 * root.zm
        height: 629 * root.zm
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -9 * root.zm

        readonly property int kTimerMax: root.kTimerMax
        property string g_phone_number: ""
        readonly property string gk_phone_prefix: "+"
        readonly property string gk_regex: "^(86){0,1}-1\\d{6,10}$"
        readonly property int gk_maxLength: 11
        property string g_phone_name: "中国"
        property string g_phone_code: "86"
        property string g_phone_codeName: "CN"
        property string g_phone_regex: AccountMgr.defaultRegex !== "" ? AccountMgr.defaultRegex : gk_regex
        property int g_phone_maxLength: 11
        property bool phone_valid: false
        property var pageState: ({ "verificationPage_show": false, "registerPage_show": false })

        // The pages as components of this file, so that they see what the
        // lobby frame that loads this file sees (its mainFrame).
        readonly property Component smsPage: Component { AccountLoginViewVRFY {} }
        readonly property Component passwordPage: Component { AccountLoginView {} }
        readonly property Component registerPage: Component { AccountRegeditView {} }
        readonly property Component resetPage: Component { AccountResetPwdView {} }

        function closePicker() {
            if (currentItem && currentItem.closePicker)
                currentItem.closePicker()
        }

        delegate: StackViewDelegate {
            pushTransition: StackViewTransition {
                PropertyAnimation { target: enterItem; property: "opacity"; from: 0; to: 1; duration: 200 }
                PropertyAnimation { target: enterItem; property: "scale"; from: 1.2; to: 1; duration: 200 }
                PropertyAnimation { target: exitItem; property: "opacity"; from: 1; to: 0; duration: 200 }
            }
            popTransition: StackViewTransition {
                PropertyAnimation { target: enterItem; property: "opacity"; from: 0; to: 1; duration: 200 }
                PropertyAnimation { target: exitItem; property: "opacity"; from: 1; to: 0; duration: 200 }
                PropertyAnimation { target: exitItem; property: "scale"; from: 1; to: 1.2; duration: 200 }
            }
            function transitionFinished(properties) {
                properties.exitItem.opacity = 1
                properties.exitItem.scale = 1
            }
        }
    }

    Connections {
        target: AccountMgr
        function onDefaultRegexChanged() {
            stack.g_phone_regex = AccountMgr.defaultRegex !== "" ? AccountMgr.defaultRegex : stack.gk_regex
        }
    }

    Component.onCompleted: {
        stack.push({ item: stack.smsPage, immediate: true, properties: { stack: stack } })
        AccountMgr.signalGetPhonePrefix()
    }
}
