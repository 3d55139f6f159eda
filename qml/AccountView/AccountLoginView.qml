import QtQuick 2.12
import "../base"
import "AccountLoginViewApi.js" as Api

// Sign-in with the password; pushed on the SMS page.
FocusScope {
    id: page
    objectName: "accountLoginView"
    property string viewid: "accountLoginView"
    property var stack: null // the root's page stack with the shared state
    readonly property real zm: Zoom
    property string notice: ""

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
        function onResponseLogIn(code, error, result) {
            if (!page.visible)
                return
            if (code !== 0)
                page.notice = error
            passwordEdit.text = ""
        }
        function onResponseAutoLogIn(code, error, result) {
            if (!page.visible || code === 0)
                return
            page.notice = code === -1 ? "" : error
        }
        function onResponseCheckPhone(code, error, result) {
            if (!page.visible)
                return
            page.notice = code === 0 ? "该手机号未注册，请先注册哦" : ""
        }
    }

    VdText {
        id: title
        objectName: "title"
        text: "密码登录"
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
            passwordEdit.text = ""
        }
    }

    // Password row.
    VdEdit {
        id: passwordEdit
        objectName: "passwordEdit"
        x: 123 * zm
        y: 226 * zm
        width: 560 * zm
        height: 72 * zm
        backgroundImage: ResourceUrl + "NewUi/account/input.png"
        bkborderLeft: 36
        bkborderRight: 36
        placeholderText: "请输入密码"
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
        y: 244 * zm
        width: 36 * zm
        height: 36 * zm
        checkable: true
        buttonImage: ResourceUrl + (checked ? "NewUi/account/showPwdBtn.png" : "NewUi/account/hidePwdBtn.png")
    }
    VdText {
        objectName: "forgotLink"
        x: 683 * zm - width
        y: 306 * zm
        text: "忘记密码"
        font.family: "Microsoft YaHei"
        font.pixelSize: 22 * zm
        color: "#B08A6E"
        MouseArea {
            anchors.fill: parent
            onClicked: {
                page.notice = ""
                page.stack.push({ item: page.stack.resetPage, properties: { stack: page.stack } })
            }
        }
    }

    VdText {
        id: noticeText
        objectName: "notice"
        x: 123 * zm
        y: 314 * zm
        width: 420 * zm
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
        enabled: page.stack !== null && page.stack.phone_valid && Api.passwordComplete(passwordEdit.text)
        onClicked: {
            page.notice = ""
            page.notice = Api.Login(AccountMgr, phoneEdit.text, passwordEdit.text, page.stack.g_phone_code,
                                    page.stack.g_phone_codeName, 101)
        }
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
        objectName: "smsLink"
        x: 123 * zm
        y: 470 * zm
        text: "验证码登录"
        font.family: "Microsoft YaHei"
        font.pixelSize: 24 * zm
        color: "#FF8237"
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                page.notice = ""
                page.stack.pop()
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
