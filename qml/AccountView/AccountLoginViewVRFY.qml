import QtQuick 2.12
import "../base"
import "AccountLoginViewApi.js" as Api
import "AccountViewCommon.js" as Common

// The start page: sign-in with an SMS code. It is the stack's first page and
// stays at the bottom, so it also takes the lobby's request to sign in after
// a registration or a password reset.
FocusScope {
    id: page
    objectName: "accountLoginViewVRFY"
    property string viewid: "accountLoginViewVRFY"
    property var stack: null // the root's page stack with the shared state
    readonly property real zm: Zoom
    property string notice: ""
    property double countdownStart: 0
    readonly property bool counting: countdown.running

    function recheck() {
        if (!stack)
            return
        stack.phone_valid = Api.checkPhoneNumber(stack.g_phone_regex, stack.g_phone_code, stack.g_phone_number)
        notice = Api.phoneNotice(stack.phone_valid, stack.g_phone_number)
    }
    function closePicker() {
        picker.visible = false
    }
    function submit() {
        if (loginButton.enabled)
            loginButton.clicked()
    }
    function startCountdown() {
        countdownStart = Date.now()
        sendButton.label = Api.countdownText(sendButton.idleText, 0, stack.kTimerMax)
        countdown.start()
    }

    Keys.onReturnPressed: submit()
    Keys.onEnterPressed: submit()

    onVisibleChanged: {
        if (visible && stack) {
            phoneEdit.text = stack.g_phone_number
            phoneEdit.forceActiveFocus()
            recheck()
        }
    }

    Component.onCompleted: {
        if (ConfigMgr.isFirstInstall() && Common.firstShow(stack.pageState, "verificationPage_show"))
            AccountMgr.doRecordRegisterRate(1)
        phoneEdit.forceActiveFocus()
        recheck()
    }

    Connections {
        target: page.stack
        enabled: page.visible
        function onG_phone_numberChanged() {
            page.recheck()
        }
        function onG_phone_codeChanged() {
            page.recheck()
        }
    }

    Connections {
        target: AccountMgr
        function onResponseVerifyCode(code, error, result, type) {
            if (!page.visible)
                return
            if (code === 0) {
                page.notice = Api.kCodeSent
                page.startCountdown()
            } else {
                page.notice = error
            }
        }
        function onResponseLogIn(code, error, result) {
            if (!page.visible)
                return
            codeEdit.text = ""
            if (code !== 0)
                page.notice = error
        }
        function onResponseAutoLogIn(code, error, result) {
            if (!page.visible || code === 0)
                return
            page.notice = code === -1 ? "" : error
        }
    }

    Connections {
        target: MainView
        function onSignalAutoLoginWithPhoneCode(sPhone, sPass) {
            Api.Login(AccountMgr, sPhone, sPass, page.stack.g_phone_code, page.stack.g_phone_codeName, 101)
        }
    }

    VdTimer {
        id: countdown
        interval: 1000
        repeat: true
        onTriggered: {
            var elapsed = Api.elapsedSeconds(page.countdownStart, Date.now())
            sendButton.label = Api.countdownText(sendButton.idleText, elapsed, page.stack.kTimerMax)
            if (Api.countdownOver(elapsed, page.stack.kTimerMax))
                stop()
        }
    }

    VdText {
        id: title
        objectName: "title"
        text: "验证码登录"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24 * zm
        font.family: "Microsoft YaHei"
        font.pixelSize: 36 * zm
        font.bold: true
        color: "#7C553F"
    }

    // Phone row: dialling code, number, clear.
    VdButton {
        id: codeButton
        objectName: "codeButton"
        x: 123 * zm
        y: 130 * zm
        width: 130 * zm
        height: 72 * zm
        customLabel: true
        buttonImage: ResourceUrl + "NewUi/account/btn_code.png"
        onClicked: picker.visible = !picker.visible
        VdText {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: -8 * page.zm
            text: page.stack ? page.stack.gk_phone_prefix + page.stack.g_phone_code : ""
            font.family: "Microsoft YaHei"
            font.pixelSize: 26 * page.zm
            color: "#7C553F"
        }
        Image {
            anchors.right: parent.right
            anchors.rightMargin: 14 * page.zm
            anchors.verticalCenter: parent.verticalCenter
            width: 20 * page.zm
            height: 12 * page.zm
            source: ResourceUrl + "NewUi/account/arrow_down.png"
        }
    }
    VdEdit {
        id: phoneEdit
        objectName: "phoneEdit"
        x: 263 * zm
        y: 130 * zm
        width: 420 * zm
        height: 72 * zm
        backgroundImage: ResourceUrl + "NewUi/account/input.png"
        bkborderLeft: 36
        bkborderRight: 36
        placeholderText: "请输入手机号"
        font.family: "Microsoft YaHei"
        font.pixelSize: 26 * zm
        textColor: "#7C553F"
        maximumLength: page.stack ? page.stack.g_phone_maxLength : 11
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegExpValidator {
            regExp: new RegExp(Api.validatorPattern(page.stack ? page.stack.g_phone_regex : "",
                                                    page.stack ? page.stack.gk_regex : ""))
        }
        onTextChanged: if (page.stack) page.stack.g_phone_number = text
    }
    VdButton {
        objectName: "clearButton"
        x: 635 * zm
        y: 150 * zm
        width: 32 * zm
        height: 32 * zm
        visible: phoneEdit.text !== ""
        buttonImage: ResourceUrl + "NewUi/account/clear.png"
        onClicked: {
            phoneEdit.text = ""
            codeEdit.text = ""
        }
    }

    // Code row.
    VdEdit {
        id: codeEdit
        objectName: "codeEdit"
        x: 123 * zm
        y: 226 * zm
        width: 340 * zm
        height: 72 * zm
        backgroundImage: ResourceUrl + "NewUi/account/input.png"
        bkborderLeft: 36
        bkborderRight: 36
        placeholderText: "请输入验证码"
        font.family: "Microsoft YaHei"
        font.pixelSize: 26 * zm
        textColor: "#7C553F"
        maximumLength: 6
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegExpValidator { regExp: /\d{0,6}/ }
    }
    VdButton {
        id: sendButton
        objectName: "sendCodeButton"
        property string idleText: "获取验证码"
        property string label: idleText
        x: 483 * zm
        y: 226 * zm
        width: 200 * zm
        height: 72 * zm
        customLabel: true
        buttonImage: ResourceUrl + "NewUi/account/btn_code.png"
        enabled: !page.counting && page.stack !== null && page.stack.phone_valid
        onClicked: AccountMgr.loginVerifyCode(phoneEdit.text, page.stack.g_phone_code, page.stack.g_phone_codeName)
        VdText {
            objectName: "sendCodeText"
            anchors.centerIn: parent
            text: sendButton.label
            font.family: "Microsoft YaHei"
            font.pixelSize: 24 * page.zm
            color: sendButton.enabled ? "#FF8237" : "#B8A497"
        }
    }

    VdText {
        id: noticeText
        objectName: "notice"
        x: 123 * zm
        y: 314 * zm
        width: 560 * zm
        text: page.notice
        elide: Text.ElideRight
        font.family: "Microsoft YaHei"
        font.pixelSize: 22 * zm
        color: Api.noticeColor(page.notice)
    }

    VdButton {
        id: loginButton
        objectName: "loginButton"
        x: 123 * zm
        y: 356 * zm
        width: 560 * zm
        height: 80 * zm
        customLabel: true
        buttonImage: ResourceUrl + "NewUi/account/btn_main.png"
        enabled: page.stack !== null && page.stack.phone_valid && Api.codeComplete(codeEdit.text)
        onClicked: page.notice = Api.Login(AccountMgr, phoneEdit.text, codeEdit.text, page.stack.g_phone_code,
                                           page.stack.g_phone_codeName, 102)
        VdText {
            objectName: "loginText"
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -3 * page.zm
            text: "登录"
            font.family: "Microsoft YaHei"
            font.pixelSize: 30 * page.zm
            font.bold: true
            color: "#FFFFFF"
        }
    }

    VdText {
        objectName: "passwordLink"
        x: 123 * zm
        y: 470 * zm
        text: "密码登录"
        font.family: "Microsoft YaHei"
        font.pixelSize: 24 * zm
        color: "#FF8237"
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                page.notice = ""
                page.stack.push({ item: page.stack.passwordPage, properties: { stack: page.stack } })
            }
        }
    }
    VdText {
        objectName: "registerLink"
        x: 683 * zm - width
        y: 470 * zm
        text: "免费注册"
        font.family: "Microsoft YaHei"
        font.pixelSize: 24 * zm
        color: "#FF8237"
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                page.notice = ""
                page.stack.push({ item: page.stack.registerPage, properties: { stack: page.stack } })
            }
        }
    }

    InternationalTelephoneCode {
        id: picker
        objectName: "picker"
        stack: page.stack
        x: 123 * zm
        y: 206 * zm
        visible: false
    }
}
