import QtQuick 2.12
import "../base"
import "AccountLoginViewApi.js" as Api
import "AccountResetPwdViewApi.js" as PageApi

// Password reset: phone, SMS code and the new password. Its own answers are
// handled also while the page is hidden; a success signs in through the lobby.
FocusScope {
    id: page
    objectName: "accountResetPwdView"
    property string viewid: "accountResetPwdView"
    property var stack: null
    readonly property real zm: Zoom
    property string notice: ""
    property bool isResetining: false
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
        if (mainButton.enabled)
            mainButton.clicked()
    }
    function codeAnswer(code, error) {
        if (code === 0) {
            notice = Api.kCodeSent
            countdownStart = Date.now()
            sendButton.label = Api.countdownText(sendButton.idleText, 0, stack.kTimerMax)
            countdown.start()
        } else {
            notice = error
        }
    }
    function goBack() {
        passwordEdit.text = ""
        codeEdit.text = ""
        stack.pop()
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
        phoneEdit.text = stack.g_phone_number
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
        function onResponseResetPwdCode(code, error, result) {
            page.codeAnswer(code, error)
        }
        function onResponseResetPwdPhone(code, error, result) {
            page.isResetining = false
            if (code === 0) {
                MainView.ShowLoginView(phoneEdit.text, passwordEdit.text)
                phoneEdit.text = ""
                passwordEdit.text = ""
                codeEdit.text = ""
            } else {
                page.notice = error
            }
        }
        function onResponseCheckPhone(code, error, result) {
            if (page.visible) page.notice = PageApi.checkPhoneNotice(code, error)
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

    VdButton {
        objectName: "backButton"
        x: 40 * zm
        y: 28 * zm
        width: 48 * zm
        height: 48 * zm
        buttonImage: ResourceUrl + "NewUi/account/back.png"
        onClicked: page.goBack()
    }
    VdText {
        objectName: "title"
        text: "重置密码"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24 * zm
        font.family: "Microsoft YaHei"
        font.pixelSize: 36 * zm
        font.bold: true
        color: "#7C553F"
    }

    VdButton {
        id: codeButton
        objectName: "codeButton"
        x: 123 * zm
        y: 110 * zm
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
        y: 110 * zm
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
        y: 130 * zm
        width: 32 * zm
        height: 32 * zm
        visible: phoneEdit.text !== ""
        buttonImage: ResourceUrl + "NewUi/account/clear.png"
        onClicked: {
            phoneEdit.text = ""
            codeEdit.text = ""
            passwordEdit.text = ""
        }
    }

    VdEdit {
        id: codeEdit
        objectName: "codeEdit"
        x: 123 * zm
        y: 198 * zm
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
        property string idleText: "发送验证码"
        property string label: idleText
        x: 483 * zm
        y: 198 * zm
        width: 200 * zm
        height: 72 * zm
        customLabel: true
        buttonImage: ResourceUrl + "NewUi/account/btn_code.png"
        enabled: !page.counting && page.stack !== null && page.stack.phone_valid
        onClicked: page.notice = PageApi.sendCode(AccountMgr, phoneEdit.text, page.stack.g_phone_code,
                                                  page.stack.g_phone_codeName)
        VdText {
            objectName: "sendCodeText"
            anchors.centerIn: parent
            text: sendButton.label
            font.family: "Microsoft YaHei"
            font.pixelSize: 24 * page.zm
            color: sendButton.enabled ? "#FF8237" : "#B8A497"
        }
    }

    VdEdit {
        id: passwordEdit
        objectName: "passwordEdit"
        x: 123 * zm
        y: 286 * zm
        width: 560 * zm
        height: 72 * zm
        backgroundImage: ResourceUrl + "NewUi/account/input.png"
        bkborderLeft: 36
        bkborderRight: 36
        placeholderText: "请设置6-18位新密码"
        font.family: "Microsoft YaHei"
        font.pixelSize: 26 * zm
        textColor: "#7C553F"
        maximumLength: 18
        passwordMode: !showPassword.checked
    }
    VdButton {
        id: showPassword
        objectName: "showPasswordButton"
        x: 631 * zm
        y: 304 * zm
        width: 36 * zm
        height: 36 * zm
        checkable: true
        buttonImage: ResourceUrl + (checked ? "NewUi/account/showPwdBtn.png" : "NewUi/account/hidePwdBtn.png")
    }

    VdText {
        objectName: "notice"
        x: 123 * zm
        y: 368 * zm
        width: 560 * zm
        text: page.notice
        elide: Text.ElideRight
        font.family: "Microsoft YaHei"
        font.pixelSize: 22 * zm
        color: Api.noticeColor(page.notice)
    }

    VdButton {
        id: mainButton
        objectName: "resetButton"
        x: 123 * zm
        y: 404 * zm
        width: 560 * zm
        height: 80 * zm
        customLabel: true
        buttonImage: ResourceUrl + "NewUi/account/btn_main.png"
        enabled: PageApi.resetEnabled(page.isResetining, page.stack !== null && page.stack.phone_valid,
                                         codeEdit.text, passwordEdit.text)
        onClicked: {
            page.notice = ""
            page.isResetining = true
            AccountMgr.ResetPwdPhone(phoneEdit.text, passwordEdit.text, codeEdit.text, page.stack.g_phone_code,
                                     page.stack.g_phone_codeName)
        }
        VdText {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -3 * page.zm
            text: "确定"
            font.family: "Microsoft YaHei"
            font.pixelSize: 30 * page.zm
            font.bold: true
            color: "#FFFFFF"
        }
    }

    VdText {
        objectName: "signInLink"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 520 * zm
        text: "已有账号？登录"
        font.family: "Microsoft YaHei"
        font.pixelSize: 24 * zm
        color: "#FF8237"
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: page.goBack()
        }
    }

    InternationalTelephoneCode {
        id: picker
        objectName: "picker"
        stack: page.stack
        x: 123 * zm
        y: 186 * zm
        visible: false
    }
}
