import QtQuick 2.12
import "../common/Common.js" as Common

// Covers the sign-in views while a sign-in, sign-out, registration or
// password-reset request is out. An automatic sign-in that fails on the
// connection or on the course list offers a retry (AccountMgr.AutoLogIn()).
CommonLoadingView {
    id: root
    objectName: "loginLoadingView"
    cancel: state === "retry"

    onRetryClicked: AccountMgr.AutoLogIn()
    onCancelClicked: hide()

    // Transfer errors (curl codes) and -3 (signed in, no course list) are
    // worth a retry; a refused token goes back to the sign-in page.
    function retryable(code) {
        return code === -3 || (code > 0 && code < 100)
    }

    Connections {
        target: AccountMgr
        ignoreUnknownSignals: true
        function onSignalAutoLogIn() { root.show("loading", Common.tr(GlobalLanguage, "IDS_AUTOLOGIN")) }
        function onSignalLogIn() { root.show("loading", Common.tr(GlobalLanguage, "IDS_LOGIN")) }
        function onSignalLogOut() { root.show("loading", Common.tr(GlobalLanguage, "IDS_LOGOUT")) }
        function onSignalRegisterPhone() { root.show("loading", "") }
        function onSignalResetPwdPhone() { root.show("loading", "") }
        function onResponseAutoLogIn(code, error) {
            if (root.state !== "loading")
                return
            if (root.retryable(code))
                root.show("retry", error)
            else
                root.hide()
        }
        function onResponseLogIn() { root.hide() }
        function onResponseLogOut() { root.hide() }
        function onResponseRegisterPhone() { root.hide() }
        function onResponseResetPwdPhone() { root.hide() }
    }
}
